// The server's channel history, 100 messages a page. Every failure answers null: the list
// keeps what it holds.
import { apiFetch } from "../../core/api";
import type { ChatMessage } from "../../core/store/appStore";

export const PAGE_SIZE = 100;

export type HistoryQuery =
  | { latest: true }
  | { before: string }
  | { since: string }
  | { around: number };

export type FetchHistory = (serverUrl: string, channelId: string, query: HistoryQuery) => Promise<ChatMessage[] | null>;

export function historyPath(channelId: string, query: HistoryQuery): string {
  let path = `/chat-history?channel=${encodeURIComponent(channelId)}`;
  if ("before" in query) path += `&before=${encodeURIComponent(query.before)}`;
  else if ("since" in query) path += `&since=${encodeURIComponent(query.since)}`;
  else if ("around" in query) path += `&around=${encodeURIComponent(String(query.around))}`;
  return path;
}

const isMessage = (value: unknown): value is ChatMessage =>
  typeof value === "object" && value !== null && typeof (value as ChatMessage).id === "number";

/** The page as an array of messages, or null on a failed request or a non-2xx answer. */
export const fetchHistory: FetchHistory = async (serverUrl, channelId, query) => {
  try {
    const response = await apiFetch(serverUrl, historyPath(channelId, query));
    if (!response.ok) return null;
    const body: unknown = await response.json();
    return Array.isArray(body) ? body.filter(isMessage) : null;
  } catch {
    return null;
  }
};
