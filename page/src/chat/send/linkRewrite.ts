// Shared links are sent in one canonical form: YouTube and Spotify addresses are rebuilt from
// their ids, Instagram addresses lose their query (which carries tracking data).
import { SPOTIFY_OPEN_URL, YOUTUBE_WATCH_URL } from "../../core/outsideServices";
import { isInstagramAddress, parseSpotify, parseYoutube } from "../messages/content/links";

const BARE_URL = /https?:\/\/[^\s<>"{}|\\^`[\]]+/g;
const TRAILING_PUNCTUATION = /[).,!?;:'"]+$/;

function rewriteAddress(address: string): string {
  const youtube = parseYoutube(address);
  if (youtube) {
    const start = youtube.start ? `&t=${encodeURIComponent(youtube.start)}` : "";
    return `${YOUTUBE_WATCH_URL}?v=${youtube.videoId}${start}`;
  }
  const spotify = parseSpotify(address);
  if (spotify) {
    const start = spotify.start && /^\d+$/.test(spotify.start) ? `?t=${spotify.start}` : "";
    return `${SPOTIFY_OPEN_URL}/${spotify.kind}/${spotify.id}${start}`;
  }
  if (isInstagramAddress(address)) return address.replace(/\?[^#]*/, "");
  return address;
}

export function rewriteLinks(text: string): string {
  return text.replace(BARE_URL, (match) => {
    // Punctuation that closes the sentence is not part of the address.
    const trailing = TRAILING_PUNCTUATION.exec(match)?.[0] ?? "";
    const address = match.slice(0, match.length - trailing.length);
    return rewriteAddress(address) + trailing;
  });
}
