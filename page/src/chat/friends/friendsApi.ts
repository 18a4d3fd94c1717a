// The friend calls of a community server. A failing call throws the answer's `error` text,
// else the call's fixed text.
import { apiFetch } from "../../core/api";

export interface FriendRow {
  publicKey: string;
  username: string;
  pfp: string;
  encryptionPublicKey: string | null;
  since: string;
}

export interface BlockedRow {
  publicKey: string;
  username: string;
  pfp: string;
}

export interface RequestLists {
  incoming: Record<string, unknown>[];
  outgoing: Record<string, unknown>[];
}

export interface AcceptAnswer {
  requesterUsername?: string;
  requesterPfp?: string;
  requesterEncryptionPublicKey?: string | null;
  since?: string;
}

async function errorText(response: Response, fallback: string): Promise<string> {
  try {
    const body = (await response.json()) as { error?: unknown };
    return typeof body?.error === "string" && body.error ? body.error : fallback;
  } catch {
    return fallback;
  }
}

async function call(serverUrl: string, path: string, fallback: string, init?: RequestInit, readError = true): Promise<Response> {
  const response = await apiFetch(serverUrl, path, init);
  if (!response.ok) throw new Error(readError ? await errorText(response, fallback) : fallback);
  return response;
}

const post = { method: "POST" } as const;
const keyPath = (key: string) => encodeURIComponent(key);

export async function sendFriendRequest(serverUrl: string, recipientPublicKey: string): Promise<Record<string, unknown>> {
  const response = await call(serverUrl, "/friends/request", "Request failed", {
    method: "POST",
    body: JSON.stringify({ recipientPublicKey }),
  });
  return (await response.json()) as Record<string, unknown>;
}

export async function fetchFriendRequests(serverUrl: string): Promise<RequestLists> {
  const response = await call(serverUrl, "/friends/requests", "Failed to fetch friend requests", undefined, false);
  const body = (await response.json()) as Partial<RequestLists> | null;
  const list = (value: unknown) => (Array.isArray(value) ? value.filter((r) => typeof r === "object" && r !== null) : []);
  return { incoming: list(body?.incoming), outgoing: list(body?.outgoing) };
}

export async function acceptFriendRequest(serverUrl: string, id: string): Promise<AcceptAnswer> {
  const response = await call(serverUrl, `/friends/requests/${encodeURIComponent(id)}/accept`, "Accept failed", post);
  return ((await response.json()) as AcceptAnswer | null) ?? {};
}

export async function rejectFriendRequest(serverUrl: string, id: string): Promise<void> {
  await call(serverUrl, `/friends/requests/${encodeURIComponent(id)}/reject`, "Reject failed", post);
}

export async function fetchFriends(serverUrl: string): Promise<FriendRow[]> {
  const response = await call(serverUrl, "/friends", "Failed to fetch friends", undefined, false);
  const body: unknown = await response.json();
  return Array.isArray(body) ? body.filter((row): row is FriendRow => typeof row?.publicKey === "string") : [];
}

export async function unfriend(serverUrl: string, key: string): Promise<void> {
  await call(serverUrl, `/friends/unfriend/${keyPath(key)}`, "Unfriend failed", post);
}

export async function blockUser(serverUrl: string, key: string): Promise<void> {
  await call(serverUrl, `/friends/block/${keyPath(key)}`, "Block failed", post);
}

export async function unblockUser(serverUrl: string, key: string): Promise<void> {
  await call(serverUrl, `/friends/unblock/${keyPath(key)}`, "Unblock failed", post);
}

export async function fetchBlockedUsers(serverUrl: string): Promise<BlockedRow[]> {
  const response = await call(serverUrl, "/friends/blocked", "Failed to fetch blocked users", undefined, false);
  const body: unknown = await response.json();
  return Array.isArray(body) ? body.filter((row): row is BlockedRow => typeof row?.publicKey === "string") : [];
}
