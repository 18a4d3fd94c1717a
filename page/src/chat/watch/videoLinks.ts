// YouTube video ids from what people paste: a bare id, or a watch, short, embed or short-link
// address on one of YouTube's hosts.
import { LINK_HOSTS, YOUTUBE_EMBED_HOSTS, YOUTUBE_WATCH_URL } from "../../core/outsideServices";

const ID = /^[A-Za-z0-9_-]{11}$/;
const MAX_INPUT = 2_048;
const PATH_PREFIXES = ["/shorts/", "/embed/", "/live/", "/v/"];

export const isVideoId = (text: string) => ID.test(text);

export function extractVideoId(input: string): string | null {
  const text = input.trim();
  if (ID.test(text)) return text;
  if (text.length > MAX_INPUT) return null;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  if (url.protocol !== "https:" && url.protocol !== "http:") return null;
  const host = url.hostname.toLowerCase();
  let candidate: string | null = null;
  if (LINK_HOSTS.youtubeShort.includes(host)) {
    candidate = url.pathname.split("/")[1] ?? null;
  } else if (LINK_HOSTS.youtube.includes(host) || YOUTUBE_EMBED_HOSTS.includes(host)) {
    if (url.pathname === "/watch") candidate = url.searchParams.get("v");
    else {
      const prefix = PATH_PREFIXES.find((p) => url.pathname.startsWith(p));
      // The id is followed by "/", "?" or the end; the query is already apart from the path.
      if (prefix) candidate = url.pathname.slice(prefix.length).split("/")[0] ?? null;
    }
  }
  return candidate !== null && ID.test(candidate) ? candidate : null;
}

export function canonicalWatchLink(videoId: string): string {
  const url = new URL(YOUTUBE_WATCH_URL);
  url.searchParams.set("v", videoId);
  return url.href;
}

/** A pasted link becomes the canonical watch link; anything else stays as typed. */
export function normaliseVideoInput(text: string): string {
  const id = extractVideoId(text);
  if (id === null || text.trim() === id) return text;
  return canonicalWatchLink(id);
}
