// The title, author and channel of a video from YouTube's oEmbed answer, cleaned of control
// and direction marks so an outside text cannot disguise itself.
import { YOUTUBE_OEMBED_URL, YOUTUBE_WATCH_URL } from "../../core/outsideServices";

export interface VideoDetails {
  title: string | null;
  author: string | null;
  channelUrl: string | null;
}

// Control characters, DEL, and the direction marks and overrides.
const HIDDEN = /[\u0000-\u001f\u007f\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

export function cleanText(value: unknown, max: number): string | null {
  if (typeof value !== "string") return null;
  const text = value.replace(HIDDEN, " ").replace(/\s+/g, " ").trim().slice(0, max);
  return text === "" ? null : text;
}

const mainHost = new URL(YOUTUBE_WATCH_URL).hostname.replace(/^www\./, "");

/** Kept only as an https address on YouTube's main site, without login or port, under 300 characters. */
export function channelAddress(value: unknown): string | null {
  if (typeof value !== "string" || value.length >= 300) return null;
  try {
    const url = new URL(value);
    const host = url.hostname.toLowerCase();
    if (url.protocol !== "https:" || url.username || url.password || url.port) return null;
    return host === mainHost || host === `www.${mainHost}` ? url.href : null;
  } catch {
    return null;
  }
}

export function toVideoDetails(body: unknown): VideoDetails {
  const source = (typeof body === "object" && body !== null ? body : {}) as Record<string, unknown>;
  return { title: cleanText(source.title, 200), author: cleanText(source.author_name, 100), channelUrl: channelAddress(source.author_url) };
}

export const detailsLine = (details: VideoDetails) => [details.title, details.author].filter(Boolean).join(" · ");

let endpoint = YOUTUBE_OEMBED_URL;
/** Test pages point the look-up at a local stand-in. */
export function setVideoDetailsEndpoint(address: string): void {
  endpoint = address;
}

export async function fetchVideoDetails(watchLink: string, signal: AbortSignal): Promise<VideoDetails | null> {
  try {
    const response = await fetch(`${endpoint}?format=json&url=${encodeURIComponent(watchLink)}`, {
      signal,
      credentials: "omit",
      referrerPolicy: "no-referrer",
    });
    if (!response.ok) return null;
    return toVideoDetails(await response.json());
  } catch {
    return null;
  }
}
