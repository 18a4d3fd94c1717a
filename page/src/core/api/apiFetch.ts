import { requireApiConfig } from "./config";
import { ensureSessionToken, sharedSignIn, signInRunning } from "./signIn";
import { ApiStepError } from "./stepError";
import { rewriteAvatarPaths } from "./avatarPaths";

function buildHeaders(init: RequestInit, token: string): Headers {
  const headers = new Headers();
  if (!(typeof FormData !== "undefined" && init.body instanceof FormData)) {
    headers.set("Content-Type", "application/json");
  }
  new Headers(init.headers).forEach((value, name) => headers.set(name, value));
  headers.set("Authorization", `Bearer ${token}`);
  return headers;
}

/**
 * An authenticated request. Only 401 is judged: it costs at most one sign-in shared by every
 * path to that server and one repeat of the request, whose answer is returned as it is.
 */
export async function apiFetchRaw(baseUrl: string, path: string, init: RequestInit = {}): Promise<Response> {
  const config = requireApiConfig();
  const token = config.getSessionToken(baseUrl) ?? (await ensureSessionToken(baseUrl));
  if (!token) throw new Error(`No session token for ${baseUrl} — authenticate first`);

  const send = (bearer: string) => fetch(baseUrl + path, { ...init, headers: buildHeaders(init, bearer) });
  const first = await send(token);
  if (first.status !== 401) return first;

  // Another request already renewed the token while this one was on the wire: no new sign-in.
  const current = config.getSessionToken(baseUrl);
  if (current && current !== token && !signInRunning(baseUrl)) return send(current);

  const { login, started } = sharedSignIn(baseUrl);
  let fresh: string;
  try {
    fresh = await login;
  } catch (error) {
    // Only the refused token is dropped: one that another sign-in stored meanwhile is good.
    const refusedStillStored = config.getSessionToken(baseUrl) === token;
    if (started && refusedStillStored && error instanceof ApiStepError && (error.status === 401 || error.status === 404)) {
      config.onSessionExpired(baseUrl);
    }
    throw error;
  }
  return send(fresh);
}

/** `apiFetchRaw` whose JSON reader makes the server's avatar paths absolute. */
export async function apiFetch(baseUrl: string, path: string, init: RequestInit = {}): Promise<Response> {
  const response = await apiFetchRaw(baseUrl, path, init);
  Object.defineProperty(response, "json", {
    configurable: true,
    value: async () => rewriteAvatarPaths(baseUrl, await response.text()),
  });
  return response;
}
