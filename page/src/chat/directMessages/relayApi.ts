// The direct-message relay of a friend's server. Envelopes travel as they are; the server
// never sees a plaintext.
import { apiFetch } from "../../core/api";

export const SEND_TIMEOUT_MS = 30_000;
export const HISTORY_PAGE_SIZE = 50;

export interface RelayPost {
  senderId: string;
  recipientId: string;
  signature: string;
  timestamp: string;
  content: string;
}

/** An entry as the relay keeps it: `content` is the envelope. */
export interface RelayEntry {
  id: number;
  senderId: string;
  recipientId: string;
  timestamp: string;
  signature: string;
  content: string;
  [field: string]: unknown;
}

async function errorText(response: Response, fallback: string): Promise<string> {
  try {
    const body = (await response.json()) as { error?: unknown };
    return typeof body?.error === "string" && body.error ? body.error : fallback;
  } catch {
    return fallback;
  }
}

export async function sendRelayDm(serverUrl: string, post: RelayPost, timeoutMs = SEND_TIMEOUT_MS): Promise<RelayEntry> {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), timeoutMs);
  try {
    const response = await apiFetch(serverUrl, "/relay/dm", { method: "POST", body: JSON.stringify(post), signal: abort.signal });
    if (!response.ok) throw new Error(await errorText(response, "Send failed"));
    return (await response.json()) as RelayEntry;
  } catch (error) {
    if (abort.signal.aborted) throw new Error("Send failed");
    throw error;
  } finally {
    clearTimeout(timer);
  }
}

export function isRelayEntry(value: unknown): value is RelayEntry {
  const raw = value as Record<string, unknown> | null;
  return (
    typeof raw === "object" &&
    raw !== null &&
    typeof raw.id === "number" &&
    typeof raw.senderId === "string" &&
    typeof raw.recipientId === "string" &&
    typeof raw.content === "string"
  );
}

export async function fetchDmHistory(
  serverUrl: string,
  myKey: string,
  friendKey: string,
  page: { before?: string; since?: string } = {},
): Promise<RelayEntry[]> {
  const query = new URLSearchParams({ me: myKey, with: friendKey });
  if (page.before) query.set("before", page.before);
  if (page.since) query.set("since", page.since);
  const response = await apiFetch(serverUrl, `/relay/dm-history?${query.toString()}`);
  if (!response.ok) throw new Error("Failed to fetch DM history");
  const body: unknown = await response.json();
  return Array.isArray(body) ? body.filter(isRelayEntry) : [];
}

export async function fetchDmReadState(serverUrl: string): Promise<Record<string, number>> {
  const response = await apiFetch(serverUrl, "/me/dm-read-state");
  if (!response.ok) throw new Error("Failed to fetch DM read state");
  const body: unknown = await response.json();
  const counts: Record<string, number> = {};
  if (typeof body !== "object" || body === null || Array.isArray(body)) return counts;
  for (const [key, value] of Object.entries(body)) {
    const count = (value as { unreadCount?: unknown } | null)?.unreadCount;
    if (typeof count === "number" && Number.isFinite(count)) counts[key] = count;
  }
  return counts;
}

export async function markDmConversationRead(serverUrl: string, friendKey: string): Promise<void> {
  const response = await apiFetch(serverUrl, `/relay/dm/${encodeURIComponent(friendKey)}/read`, { method: "POST" });
  if (!response.ok) throw new Error("Failed to mark DM conversation read");
}

/** Marking read is a courtesy to the other devices; its failure changes nothing here. */
export const markReadQuietly = (serverUrl: string, friendKey: string) =>
  void markDmConversationRead(serverUrl, friendKey).catch(() => {});
