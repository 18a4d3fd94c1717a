// GIF search and trending through the server, and the two-column layout of the results.
import { apiFetch } from "../../core/api";
import type { GifResult } from "../../core/gif";

export const GIF_PAGE_SIZE = 20;
export const GIF_COLUMN_PX = 162;
export const GIF_GAP_PX = 4;

export interface GifPage {
  results: GifResult[];
  hasMore: boolean;
}

const num = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : undefined);

export function gifFrom(value: unknown): GifResult | null {
  if (typeof value !== "object" || value === null) return null;
  const raw = value as Record<string, unknown>;
  if (typeof raw.gifUrl !== "string" || !raw.gifUrl) return null;
  const id = typeof raw.id === "string" || typeof raw.id === "number" ? String(raw.id) : raw.gifUrl;
  return {
    id,
    gifUrl: raw.gifUrl,
    gifFullUrl: typeof raw.gifFullUrl === "string" ? raw.gifFullUrl : undefined,
    gifWidth: num(raw.gifWidth),
    gifHeight: num(raw.gifHeight),
    altText: typeof raw.altText === "string" ? raw.altText : undefined,
  };
}

/** One page of trending GIFs (blank query) or of a search; null when the server refused. */
export async function fetchGifPage(serverUrl: string, query: string, page: number): Promise<GifPage | null> {
  const text = query.trim();
  const path = text
    ? `/api/gifs/search?q=${encodeURIComponent(text)}&page=${page}&per_page=${GIF_PAGE_SIZE}`
    : `/api/gifs/trending?page=${page}&per_page=${GIF_PAGE_SIZE}`;
  try {
    const response = await apiFetch(serverUrl, path);
    if (!response.ok) return null;
    const body = (await response.json()) as Record<string, unknown> | null;
    const list = Array.isArray(body?.results) ? body.results : [];
    return { results: list.map(gifFrom).filter((g): g is GifResult => g !== null), hasMore: body?.hasMore === true };
  } catch {
    return null;
  }
}

/** Each GIF goes to the lower column (left on a tie), counting 162 × height / width plus the gap. */
export function gifColumns(gifs: readonly GifResult[]): [GifResult[], GifResult[]] {
  const columns: [GifResult[], GifResult[]] = [[], []];
  const heights = [0, 0];
  for (const gif of gifs) {
    const width = gif.gifWidth && gif.gifWidth > 0 ? gif.gifWidth : 1;
    const height = gif.gifHeight && gif.gifHeight > 0 ? gif.gifHeight : 1;
    const column = heights[1]! < heights[0]! ? 1 : 0;
    columns[column].push(gif);
    heights[column]! += (GIF_COLUMN_PX * height) / width + GIF_GAP_PX;
  }
  return columns;
}

/** The panel's place: above the anchor, centred on it, kept inside the window. */
export function gifPanelPosition(anchor: { top: number; left: number; width: number }, windowWidth: number) {
  return {
    top: Math.max(8, anchor.top - 408),
    left: Math.min(windowWidth - 348, Math.max(8, anchor.left + anchor.width / 2 - 170)),
  };
}
