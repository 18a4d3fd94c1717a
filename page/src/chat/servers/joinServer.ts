// The signed join request and what each of its answers means for the three dialogs that send it.
import type { Identity } from "../../identity";
import { signJoin } from "../../identity";

export interface JoinAnswer {
  status: number;
  // Null when the answer is not JSON.
  body: Record<string, unknown> | null;
}

/** POST /join signed over "join:<publicKey>:<ISO time>"; throws when the server cannot be reached. */
export async function postJoin(
  serverUrl: string,
  identity: Identity,
  ownerToken?: string,
  now: () => Date = () => new Date(),
): Promise<JoinAnswer> {
  const timestamp = now().toISOString();
  const signature = await signJoin(identity.privateKeyBytes, identity.publicKey, timestamp);
  const response = await fetch(`${serverUrl}/join`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({
      publicKey: identity.publicKey,
      username: identity.username,
      pfp: identity.pfp,
      encryptionPublicKey: identity.encryptionPublicKey,
      signature,
      timestamp,
      ...(ownerToken === undefined ? {} : { ownerToken }),
    }),
  });
  let body: Record<string, unknown> | null = null;
  try {
    const value: unknown = await response.json();
    body = typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    body = null;
  }
  return { status: response.status, body };
}

const ok = (status: number) => status >= 200 && status < 300;
const errorText = (body: JoinAnswer["body"]) => (typeof body?.error === "string" && body.error ? body.error : null);

export const JOIN_TEXTS = {
  unreachable: "Could not reach the server. Check the address and try again.",
  unreachableShort: "Could not reach the server.",
  couldNotJoin: "Could not join server.",
  invalidToken: "Invalid token.",
  tooQuicklyRejoin: "You're sending requests too quickly — wait a few minutes and try again.",
  tooOftenCheck: "You're checking too often — wait a few minutes and try again.",
  banned: "You are banned from this server.",
  denied: "Your request to join this server was denied.",
  unexpected: "Unexpected response from the server. Try again later.",
  notYet: "You haven't been approved yet. Try again later.",
} as const;

export type AddOutcome = { step: "token" } | { step: "sent" } | { step: "added" } | { error: string };

export function addServerOutcome(answer: JoinAnswer | null, withToken: boolean): AddOutcome {
  if (!answer || !answer.body) return { error: withToken ? JOIN_TEXTS.unreachableShort : JOIN_TEXTS.unreachable };
  if (withToken) return ok(answer.status) ? { step: "added" } : { error: errorText(answer.body) ?? JOIN_TEXTS.invalidToken };
  if (answer.body.requiresToken === true) return { step: "token" };
  if (!ok(answer.status)) return { error: errorText(answer.body) ?? JOIN_TEXTS.couldNotJoin };
  return answer.body.status === "awaiting_to_join" ? { step: "sent" } : { step: "added" };
}

export type RejoinOutcome = { result: "active" } | { result: "pending" } | { error: string };

export function rejoinOutcome(answer: JoinAnswer | null): RejoinOutcome {
  if (!answer) return { error: JOIN_TEXTS.unreachableShort };
  const body = answer.body ?? {};
  if (answer.status === 429) return { error: JOIN_TEXTS.tooQuicklyRejoin };
  if (body.status === "banned") {
    const reason = typeof body.reason === "string" && body.reason ? body.reason : null;
    return { error: reason ? `You are banned from this server: ${reason}` : JOIN_TEXTS.banned };
  }
  if (body.status === "denied") return { error: JOIN_TEXTS.denied };
  if (body.status === "active") return { result: "active" };
  if (body.status === "awaiting_to_join") return { result: "pending" };
  return { error: JOIN_TEXTS.unexpected };
}

export type CheckOutcome = { result: "active" } | { error: string };

export function approvalCheckOutcome(answer: JoinAnswer | null): CheckOutcome {
  if (!answer) return { error: JOIN_TEXTS.unreachableShort };
  if (answer.body?.status === "active") return { result: "active" };
  if (answer.status === 429) return { error: JOIN_TEXTS.tooOftenCheck };
  return answer.body ? { error: JOIN_TEXTS.notYet } : { error: JOIN_TEXTS.unreachableShort };
}
