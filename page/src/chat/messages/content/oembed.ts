// Titles and thumbnails of YouTube and Spotify links from their oEmbed services. Each address
// is asked once per page run; a failure is remembered too, and hides the card.
import { SPOTIFY_OEMBED_URL, YOUTUBE_OEMBED_URL } from "../../../core/outsideServices";

export const OEMBED_TIMEOUT_MS = 8_000;

export interface OembedInfo {
  title: string;
  author: string | null;
  thumbnail: string | null;
}

export type OembedService = "youtube" | "spotify";

const endpoints: Record<OembedService, string> = { youtube: YOUTUBE_OEMBED_URL, spotify: SPOTIFY_OEMBED_URL };
const answers = new Map<string, Promise<OembedInfo | null>>();

/** Test pages point the services at local stand-ins. */
export function setOembedEndpoints(next: Partial<Record<OembedService, string>>): void {
  Object.assign(endpoints, next);
  answers.clear();
}

export function oembedRequestUrl(service: OembedService, address: string): string {
  const query = `url=${encodeURIComponent(address)}` + (service === "youtube" ? "&format=json" : "");
  return `${endpoints[service]}?${query}`;
}

const text = (value: unknown) => (typeof value === "string" && value.trim() !== "" ? value : null);

function httpsOrNull(value: unknown): string | null {
  const address = text(value);
  if (!address) return null;
  try {
    const url = new URL(address);
    return url.protocol === "https:" || url.protocol === "http:" ? address : null;
  } catch {
    return null;
  }
}

async function ask(service: OembedService, address: string): Promise<OembedInfo | null> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), OEMBED_TIMEOUT_MS);
  try {
    const response = await fetch(oembedRequestUrl(service, address), {
      signal: controller.signal,
      credentials: "omit",
      referrerPolicy: "no-referrer",
    });
    if (!response.ok) return null;
    const body = (await response.json()) as Record<string, unknown>;
    const title = text(body?.title);
    if (!title) return null;
    return { title, author: text(body.author_name), thumbnail: httpsOrNull(body.thumbnail_url) };
  } catch {
    return null;
  } finally {
    clearTimeout(timer);
  }
}

export function fetchOembed(service: OembedService, address: string): Promise<OembedInfo | null> {
  const key = `${service} ${address}`;
  let answer = answers.get(key);
  if (!answer) {
    answer = ask(service, address);
    answers.set(key, answer);
  }
  return answer;
}
