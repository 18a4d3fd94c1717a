// Recognising the addresses that get special treatment in a message: pictures, videos and the
// services that have a card. Host names are settings.
import { LINK_HOSTS } from "../../../core/outsideServices";

export type LinkClass = "picture" | "video" | "youtube" | "spotify" | "github" | "link";

const PICTURE = /^[^?#]*\.(?:webp|jpe?g|png|gif)(?:\?[^#]*)?$/i;
const VIDEO = /^[^?#]*\.(?:mp4|webm)(?:\?[^#]*)?$/i;

export function parseHttpUrl(address: string): URL | null {
  try {
    const url = new URL(address);
    return url.protocol === "http:" || url.protocol === "https:" ? url : null;
  } catch {
    return null;
  }
}

const hostIn = (url: URL, hosts: readonly string[]) => hosts.includes(url.hostname.toLowerCase());

export const isPictureAddress = (address: string) => PICTURE.test(address);
export const isVideoAddress = (address: string) => VIDEO.test(address);
export const isMediaAddress = (address: string) => isPictureAddress(address) || isVideoAddress(address);

const VIDEO_ID = /^[A-Za-z0-9_-]{11}$/;

export interface YoutubeLink {
  videoId: string;
  /** The "t" or "start" query value, as written. */
  start: string | null;
}

export function parseYoutube(address: string): YoutubeLink | null {
  const url = parseHttpUrl(address);
  if (!url) return null;
  const segments = url.pathname.split("/").filter(Boolean);
  let id: string | undefined;
  if (hostIn(url, LINK_HOSTS.youtubeShort)) id = segments[0];
  else if (hostIn(url, LINK_HOSTS.youtube)) {
    if (segments[0] === "watch" && segments.length === 1) id = url.searchParams.get("v") ?? undefined;
    else if (segments[0] === "shorts" || segments[0] === "embed") id = segments[1];
  }
  if (!id || !VIDEO_ID.test(id)) return null;
  return { videoId: id, start: url.searchParams.get("t") ?? url.searchParams.get("start") };
}

export const SPOTIFY_KINDS = ["track", "album", "playlist", "artist", "episode", "show"] as const;
export type SpotifyKind = (typeof SPOTIFY_KINDS)[number];

export const SPOTIFY_KIND_LABELS: Record<SpotifyKind, string> = {
  track: "Track",
  album: "Album",
  playlist: "Playlist",
  artist: "Artist",
  episode: "Episode",
  show: "Podcast",
};

export interface SpotifyLink {
  kind: SpotifyKind;
  id: string;
  /** The "t" query value, as written. */
  start: string | null;
}

const LOCALE_SEGMENT = /^intl-[a-z]{2}(?:-[a-z]{2})?$/i;
const SPOTIFY_ID = /^[A-Za-z0-9]{22}$/;

export function parseSpotify(address: string): SpotifyLink | null {
  const url = parseHttpUrl(address);
  if (!url || !hostIn(url, LINK_HOSTS.spotify)) return null;
  const segments = url.pathname.split("/").filter(Boolean);
  if (segments[0] && LOCALE_SEGMENT.test(segments[0])) segments.shift();
  if (segments.length !== 2) return null;
  const [kind, id] = segments as [string, string];
  if (!(SPOTIFY_KINDS as readonly string[]).includes(kind) || !SPOTIFY_ID.test(id)) return null;
  return { kind: kind as SpotifyKind, id, start: url.searchParams.get("t") };
}

export function isInstagramAddress(address: string): boolean {
  const url = parseHttpUrl(address);
  return url !== null && hostIn(url, LINK_HOSTS.instagram);
}

export function isGithubHost(url: URL): boolean {
  return hostIn(url, LINK_HOSTS.github);
}
