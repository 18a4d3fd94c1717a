// The canvas calls of the server. Each answers an outcome instead of throwing, so callers pick
// their own texts: the server's refusal, their fallback, or the unreachable one.
import { apiFetch } from "../../core/api";
import { toCanvasItem, type CanvasItem } from "./canvasRules";

export type Outcome<T> = { ok: true; value: T } | { ok: false; error: string | null; unreachable: boolean };

const itemsPath = (channelId: string) => `/channels/${encodeURIComponent(channelId)}/canvas`;
const itemPath = (channelId: string, itemId: string) => `${itemsPath(channelId)}/items/${encodeURIComponent(itemId)}`;

async function refusal(response: Response): Promise<string | null> {
  try {
    const body = (await response.json()) as { error?: unknown };
    return typeof body?.error === "string" && body.error.trim() !== "" ? body.error : null;
  } catch {
    return null;
  }
}

async function call<T>(serverUrl: string, path: string, init: RequestInit, read: (body: unknown) => T | null): Promise<Outcome<T>> {
  let response: Response;
  try {
    response = await apiFetch(serverUrl, path, init);
  } catch {
    return { ok: false, error: null, unreachable: true };
  }
  if (!response.ok) return { ok: false, error: await refusal(response), unreachable: false };
  let body: unknown = null;
  try {
    const raw = await response.text();
    body = raw ? JSON.parse(raw) : null;
  } catch {
    body = null;
  }
  const value = read(body);
  return value === null ? { ok: false, error: null, unreachable: false } : { ok: true, value };
}

export interface CanvasSnapshot {
  items: CanvasItem[];
  canEdit: boolean;
}

function toSnapshot(body: unknown): CanvasSnapshot | null {
  if (typeof body !== "object" || body === null) return null;
  const source = body as { items?: unknown; canEdit?: unknown };
  const items = Array.isArray(source.items) ? source.items.map(toCanvasItem).filter((i): i is CanvasItem => i !== null) : [];
  return { items, canEdit: source.canEdit === true };
}

export type NewItem =
  | { kind: "text"; x: number; y: number; w: number; h: number; text: ""; color: string }
  | { kind: "image"; x: number; y: number; w: number; h: number; imageUrl: string; thumbUrl: string };

export type ItemChange =
  | { x: number; y: number }
  | { w: number; h: number }
  | { text: string }
  | { color: string }
  | { fontSize: number }
  | { front: true };

const json = (method: string, body: unknown): RequestInit => ({ method, body: JSON.stringify(body) });

export const canvasApi = {
  load: (serverUrl: string, channelId: string) => call(serverUrl, itemsPath(channelId), {}, toSnapshot),
  add: (serverUrl: string, channelId: string, item: NewItem) =>
    call(serverUrl, `${itemsPath(channelId)}/items`, json("POST", item), toCanvasItem),
  change: (serverUrl: string, channelId: string, itemId: string, change: ItemChange) =>
    call(serverUrl, itemPath(channelId, itemId), json("PATCH", change), (body) => ({ item: toCanvasItem(body) })),
  remove: (serverUrl: string, channelId: string, itemId: string) =>
    call(serverUrl, itemPath(channelId, itemId), { method: "DELETE" }, () => true),
  upload(serverUrl: string, file: File) {
    const form = new FormData();
    form.append("file", file);
    return call(serverUrl, "/upload", { method: "POST", body: form }, (body) => {
      const source = (body ?? {}) as { url?: unknown; thumbUrl?: unknown };
      if (typeof source.url !== "string" || source.url === "") return null;
      return { url: source.url, thumbUrl: typeof source.thumbUrl === "string" && source.thumbUrl ? source.thumbUrl : source.url };
    });
  },
};

/** The text of a refused call: the server's own, else the fallback; unreachable has its own. */
export function failureText(outcome: { error: string | null; unreachable: boolean }, fallback: string, unreachable: string): string {
  if (outcome.unreachable) return unreachable;
  return outcome.error ?? fallback;
}
