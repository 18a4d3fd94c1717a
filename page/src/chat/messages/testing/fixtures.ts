// Test support: messages, a server's history with the paging rules, and a cache file on
// better-sqlite3 behind the host bridge stand-in.
import { createSqlStore, hostDb } from "../../../core/localStore";
import { createSqliteHost, type SqliteHost } from "../../../core/localStore/testing/sqliteHost";
import { useAppStore, type ChatMessage } from "../../../core/store/appStore";
import { PAGE_SIZE, type FetchHistory, type HistoryQuery } from "../historyApi";
import { useViewStore } from "../channelViewStore";

export const ME = "me".padEnd(43, "K");
export const OTHER = "ot".padEnd(43, "Q");
export const SERVER = "https://chat.example";
export const CHANNEL = "7";
export const KEY = `${SERVER}::${CHANNEL}`;
export const BASE_TIME = Date.UTC(2025, 0, 1);

export const at = (seconds: number) => new Date(BASE_TIME + seconds * 1000).toISOString();

export function msg(id: number, fields: Partial<ChatMessage> = {}): ChatMessage {
  return { id, channelId: CHANNEL, content: `m${id}`, senderId: OTHER, senderName: "Ann", timestamp: at(id), ...fields };
}

export function pending(id: number, content: string, fields: Partial<ChatMessage> = {}): ChatMessage {
  return { id, roomId: CHANNEL, content, senderId: ME, senderName: "Me", timestamp: at(id), status: "pending", ...fields };
}

export const range = (from: number, to: number, fields: Partial<ChatMessage> = {}) =>
  Array.from({ length: to - from + 1 }, (_, i) => msg(from + i, fields));

/** A server holding `messages` (ascending), answering pages as the community server does. */
export function fakeServer(initial: ChatMessage[]) {
  const state = { messages: initial, queries: [] as HistoryQuery[], fail: false };
  const fetchHistory: FetchHistory = async (_server, _channel, query) => {
    state.queries.push(query);
    if (state.fail) return null;
    const all = state.messages;
    if ("before" in query) return all.filter((m) => m.timestamp < query.before).slice(-PAGE_SIZE);
    if ("since" in query) return all.filter((m) => m.timestamp > query.since).slice(0, PAGE_SIZE);
    if ("around" in query) {
      const index = all.findIndex((m) => m.id === query.around);
      if (index < 0) return [];
      const start = Math.max(0, index - PAGE_SIZE / 2);
      return all.slice(start, start + PAGE_SIZE);
    }
    return all.slice(-PAGE_SIZE);
  };
  return { state, fetchHistory };
}

export interface CacheFile {
  fake: SqliteHost;
  /** A store as a fresh page run sees it (a restart keeps the file). */
  open(): ReturnType<typeof createSqlStore>;
  close(): void;
}

export function cacheFile(): CacheFile {
  const fake = createSqliteHost();
  window.__LUMETTA_HOST__ = fake.host;
  return {
    fake,
    open: () => createSqlStore(hostDb),
    close() {
      delete window.__LUMETTA_HOST__;
      fake.close();
    },
  };
}

export function resetStores() {
  useAppStore.setState({ messageCache: {}, pendingJump: null });
  useViewStore.setState({ views: {} });
}

export const held = () => useAppStore.getState().messageCache[KEY]?.messages ?? [];
export const ids = (list: readonly ChatMessage[] = held()) => list.map((m) => m.id);
