// The server's log-browser records and the requests that read them. Every path answers 403
// to a viewer without the log-browser permission; a filter the server cannot parse, 400.
import { apiFetch } from "../../core/api";
import { addCursor, type PageCursor } from "../pageCursor";

export interface LogScope {
  channelId: string;
  userKey: string;
  filter: string;
}

export const EMPTY_SCOPE: LogScope = { channelId: "", userKey: "", filter: "" };

export const scopeIsSet = (scope: LogScope) => scope.channelId !== "" || scope.userKey !== "" || scope.filter !== "";

export interface LogChannel {
  id: string;
  name: string;
  type: string;
  deletedAt?: string | number | null;
}

export interface LogUser {
  publicKey: string;
  username?: string;
  status: string;
}

export interface LogMessageRow {
  id: number | string;
  channelId: string;
  senderId: string;
  content: string;
  timestamp: string;
  deletedAt?: string | null;
  editedAt?: string | null;
}

export interface LogMediaRow {
  id: number | string;
  url: string;
  mimeType: string;
  sizeBytes: number;
  uploaderKey: string;
  createdAt: string;
}

export const LOG_PATHS = {
  history: "/log-browser/history",
  messages: "/log-browser/messages",
  media: "/log-browser/media",
} as const;

export const PAGE_SIZE = 50;

/** The query of a log path: only the keys whose value is set, plus the paging cursor. */
export function logQuery(values: Record<string, string>, cursor?: PageCursor): string {
  const query = new URLSearchParams();
  for (const [key, value] of Object.entries(values)) if (value) query.set(key, value);
  const text = addCursor(query, cursor).toString();
  return text ? `?${text}` : "";
}

export const historyQuery = (scope: LogScope) => ({ actorPublicKey: scope.userKey, filter: scope.filter });
export const messagesQuery = (scope: LogScope) => ({ channelId: scope.channelId, senderId: scope.userKey, filter: scope.filter });
export const mediaQuery = (scope: LogScope) => ({ uploaderKey: scope.userKey, filter: scope.filter });

export type LogPage<Row> =
  | { kind: "rows"; rows: Row[] }
  | { kind: "forbidden" }
  | { kind: "invalid"; error: string }
  | { kind: "failed" };

export const INVALID_FILTER = "Invalid filter.";

async function errorText(response: Response): Promise<string | null> {
  try {
    const body: unknown = await response.json();
    const error = (body as { error?: unknown } | null)?.error;
    return typeof error === "string" && error ? error : null;
  } catch {
    return null;
  }
}

/** One page of a log path; never throws. */
export async function fetchLogPage<Row>(serverUrl: string, path: string, values: Record<string, string>, cursor?: PageCursor): Promise<LogPage<Row>> {
  try {
    const response = await apiFetch(serverUrl, path + logQuery(values, cursor));
    if (response.status === 403) return { kind: "forbidden" };
    if (response.status === 400) return { kind: "invalid", error: (await errorText(response)) ?? INVALID_FILTER };
    if (!response.ok) return { kind: "failed" };
    const body: unknown = await response.json();
    return { kind: "rows", rows: Array.isArray(body) ? (body as Row[]) : [] };
  } catch {
    return { kind: "failed" };
  }
}

/** A list the scope bar offers; a refusal or a failure gives an empty list. */
export async function fetchLogList<Item>(serverUrl: string, path: string): Promise<Item[]> {
  try {
    const response = await apiFetch(serverUrl, path);
    if (!response.ok) return [];
    const body: unknown = await response.json();
    return Array.isArray(body) ? (body as Item[]) : [];
  } catch {
    return [];
  }
}

export function formatByteSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

export const localDateTime = (time: string | number) => {
  const date = new Date(time);
  return Number.isNaN(date.getTime()) ? String(time) : date.toLocaleString();
};

export const shortKey = (key: string, length = 8) => `${key.slice(0, length)}…`;

export const lastSegment = (url: string) => url.split("?")[0].split("/").filter(Boolean).pop() ?? url;
