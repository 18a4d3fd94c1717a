import { requireApiConfig } from "./config";
import { ApiStepError } from "./stepError";

const JSON_HEADERS = { "Content-Type": "application/json" };

// One sign-in in flight per server, whichever path needs it (the first request, a refused token,
// a refused socket): two at once would race for the token and could drop the winner's.
const signIns = new Map<string, Promise<string>>();

async function postJson(url: string, body: unknown): Promise<Response> {
  return fetch(url, { method: "POST", headers: JSON_HEADERS, body: JSON.stringify(body) });
}

/** A fresh challenge sign-in; the token is stored before it is returned. */
export async function authenticateServer(baseUrl: string): Promise<string> {
  const config = requireApiConfig();
  const { publicKey } = config;

  const challengeRes = await postJson(baseUrl + "/auth/challenge", { publicKey });
  if (!challengeRes.ok) throw new ApiStepError(challengeRes.status, "challenge");
  const challengeBody = (await challengeRes.json()) as { challenge?: unknown } | null;
  const challenge = challengeBody?.challenge;
  if (typeof challenge !== "string") throw new ApiStepError(502, "challenge");

  const signature = await config.signChallenge(challenge);

  const verifyRes = await postJson(baseUrl + "/auth/verify", { publicKey, signature });
  if (!verifyRes.ok) throw new ApiStepError(verifyRes.status, "verify");
  const verifyBody = (await verifyRes.json()) as { token?: unknown } | null;
  const token = verifyBody?.token;
  if (typeof token !== "string" || token === "") throw new ApiStepError(502, "verify");

  config.setSessionToken(baseUrl, token);
  return token;
}

/** The stored token, else the server's pending first login, else a new one. */
export async function ensureSessionToken(baseUrl: string): Promise<string> {
  const config = requireApiConfig();
  const stored = config.getSessionToken(baseUrl);
  if (stored) return stored;
  return sharedSignIn(baseUrl).login;
}

/** The server's sign-in in flight, or a new one (`started`). */
export function sharedSignIn(baseUrl: string): { login: Promise<string>; started: boolean } {
  return sharedLogin(signIns, baseUrl);
}

/** True while a sign-in to the server is running. */
export const signInRunning = (baseUrl: string) => signIns.has(baseUrl);

// Joins the table's pending login of the server or starts one (`started`); the entry goes as
// soon as the login settles.
function sharedLogin(
  table: Map<string, Promise<string>>,
  baseUrl: string,
): { login: Promise<string>; started: boolean } {
  const pending = table.get(baseUrl);
  if (pending) return { login: pending, started: false };
  const login = authenticateServer(baseUrl);
  table.set(baseUrl, login);
  const forget = () => {
    if (table.get(baseUrl) === login) table.delete(baseUrl);
  };
  login.then(forget, forget);
  return { login, started: true };
}
