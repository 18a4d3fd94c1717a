// Message search: the answer's hits, the state after each answer, and the shortened text
// of a hit with its highlighted parts.

export interface SearchResult {
  id: number;
  channelId: string;
  channelName: string;
  senderId: string;
  senderName: string;
  content: string;
  type: "gif" | "text";
  timestamp: string;
  editedAt: string | null;
  replyToId: number | null;
}

export type SearchStatus = "idle" | "loading" | "done" | "unsupported" | "limited" | "error";

export interface SearchWarning {
  filter: string;
  message: string;
}

export interface SearchState {
  status: SearchStatus;
  results: SearchResult[];
  warnings: SearchWarning[];
  highlight: string[];
  hasMore: boolean;
  nextCursor: number | null;
  loadingMore: boolean;
}

export const IDLE_SEARCH: SearchState = Object.freeze({
  status: "idle",
  results: [],
  warnings: [],
  highlight: [],
  hasMore: false,
  nextCursor: null,
  loadingMore: false,
}) as SearchState;

const text = (value: unknown, fallback = "") => (typeof value === "string" ? value : fallback);

export function resultFrom(value: unknown): SearchResult | null {
  if (typeof value !== "object" || value === null) return null;
  const raw = value as Record<string, unknown>;
  if (typeof raw.id !== "number" || typeof raw.channelId !== "string" || typeof raw.content !== "string") return null;
  return {
    id: raw.id,
    channelId: raw.channelId,
    channelName: text(raw.channelName),
    senderId: text(raw.senderId),
    senderName: text(raw.senderName),
    content: raw.content,
    type: raw.type === "gif" ? "gif" : "text",
    timestamp: text(raw.timestamp),
    editedAt: typeof raw.editedAt === "string" ? raw.editedAt : null,
    replyToId: typeof raw.replyToId === "number" ? raw.replyToId : null,
  };
}

/** The state after an answer; `more` appends to the listed results. */
export function applyAnswer(state: SearchState, status: number, body: unknown, more: boolean): SearchState {
  const settled = { ...state, loadingMore: false };
  if (status === 404) return { ...settled, status: "unsupported", results: [] };
  if (status === 429) return { ...settled, status: "limited" };
  const raw = typeof body === "object" && body !== null ? (body as Record<string, unknown>) : null;
  if (status < 200 || status > 299 || !raw || !Array.isArray(raw.results)) return { ...settled, status: "error" };
  const found = raw.results.map(resultFrom).filter((r): r is SearchResult => r !== null);
  const warnings = (Array.isArray(raw.warnings) ? raw.warnings : [])
    .filter((w): w is Record<string, unknown> => typeof w === "object" && w !== null && typeof (w as Record<string, unknown>).message === "string")
    .map((w) => ({ filter: text(w.filter), message: w.message as string }));
  const highlight = (Array.isArray(raw.highlight) ? raw.highlight : []).filter((h): h is string => typeof h === "string");
  let results = found;
  if (more) {
    const listed = new Set(state.results.map((r) => r.id));
    results = [...state.results];
    for (const hit of found) {
      if (listed.has(hit.id)) continue;
      listed.add(hit.id);
      results.push(hit);
    }
  }
  return {
    status: "done",
    results,
    warnings,
    highlight,
    hasMore: raw.hasMore === true,
    nextCursor: typeof raw.nextCursor === "number" ? raw.nextCursor : null,
    loadingMore: false,
  };
}

/** The local time zone's offset east of UTC, in minutes. */
export const timeZoneMinutes = (date = new Date()) => {
  const offset = -date.getTimezoneOffset();
  return offset === 0 ? 0 : offset;
};

export function searchPath(query: string, cursor: number | null, tz = timeZoneMinutes()): string {
  const base = `/search?q=${encodeURIComponent(query)}&tz=${tz}&limit=25`;
  return cursor === null ? base : `${base}&before=${cursor}`;
}

export const SNIPPET_CHARS = 240;

/** The text of a hit shortened to 240 characters around the first highlighted term. */
export function snippet(content: string, highlight: readonly string[]): string {
  if (content.length <= SNIPPET_CHARS) return content;
  const lower = content.toLowerCase();
  let first = -1;
  for (const term of highlight) {
    const t = term.trim().toLowerCase();
    if (!t) continue;
    const at = lower.indexOf(t);
    if (at >= 0 && (first < 0 || at < first)) first = at;
  }
  if (first < 0 || first < 160) return content.slice(0, SNIPPET_CHARS).trimEnd() + "…";
  const start = first - 60;
  const end = Math.min(content.length, start + SNIPPET_CHARS);
  return (start > 0 ? "…" : "") + content.slice(start, end) + (end < content.length ? "…" : "");
}

export interface TextPart {
  text: string;
  mark: boolean;
}

/** Every occurrence of the terms (each once, longest first, ignoring case) as marked parts. */
export function highlightParts(textValue: string, highlight: readonly string[]): TextPart[] {
  const terms = [...new Set(highlight.map((t) => t.trim()).filter(Boolean))].sort((a, b) => b.length - a.length);
  if (terms.length === 0) return [{ text: textValue, mark: false }];
  const escaped = terms.map((t) => t.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"));
  const pattern = new RegExp(`(${escaped.join("|")})`, "gi");
  const parts: TextPart[] = [];
  let last = 0;
  for (const match of textValue.matchAll(pattern)) {
    const at = match.index ?? 0;
    if (at > last) parts.push({ text: textValue.slice(last, at), mark: false });
    parts.push({ text: match[0], mark: true });
    last = at + match[0].length;
  }
  if (last < textValue.length) parts.push({ text: textValue.slice(last), mark: false });
  return parts;
}
