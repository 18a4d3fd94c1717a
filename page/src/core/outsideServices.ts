// Addresses and keys of services outside this program. They are fixed at build time
// (Vite environment variables), so a build for another marketplace or report service
// needs no code change.
const env = import.meta.env;

function setting(name: string, fallback: string): string {
  const value = env[name];
  return typeof value === "string" && value.trim() !== "" ? value.trim() : fallback;
}

export const MARKETPLACE_URL = setting("VITE_LUMETTA_MARKETPLACE_URL", "https://marketplace.lumetta.example");
export const BUG_REPORT_SERVICE_URL = setting("VITE_LUMETTA_BUG_REPORT_URL", "https://bugs.lumetta.example");
export const DOWNLOAD_PAGE_URL = setting("VITE_LUMETTA_DOWNLOAD_URL", "https://lumetta.example/download");

// Key id → Ed25519 public key (32 bytes, standard base64). The marketplace signs the add-on
// files it hands out with the key named "marketplace-1". A build without the key configured
// trusts no key: marketplace files then install as "signed by a publisher Lumetta does not
// know" instead of being wrongly refused.
function trustedKeys(): Readonly<Record<string, string>> {
  const marketplaceKey = setting("VITE_LUMETTA_MARKETPLACE_KEY", "");
  const keys: Record<string, string> = {};
  if (marketplaceKey) keys["marketplace-1"] = marketplaceKey;
  return Object.freeze(keys);
}

export const TRUSTED_ADDON_KEYS: Readonly<Record<string, string>> = trustedKeys();

// Link cards. The oEmbed services answer the title and thumbnail of a shared video or track;
// the canonical addresses are what sent YouTube and Spotify links are rewritten to.
export const YOUTUBE_OEMBED_URL = setting("VITE_LUMETTA_YOUTUBE_OEMBED_URL", "https://www.youtube.com/oembed");
export const SPOTIFY_OEMBED_URL = setting("VITE_LUMETTA_SPOTIFY_OEMBED_URL", "https://open.spotify.com/oembed");
export const YOUTUBE_WATCH_URL = setting("VITE_LUMETTA_YOUTUBE_WATCH_URL", "https://www.youtube.com/watch");
export const SPOTIFY_OPEN_URL = setting("VITE_LUMETTA_SPOTIFY_OPEN_URL", "https://open.spotify.com");

function hostList(name: string, fallback: readonly string[]): readonly string[] {
  const text = setting(name, "");
  const hosts = text ? text.split(",").map((host) => host.trim().toLowerCase()).filter(Boolean) : fallback;
  return Object.freeze([...hosts]);
}

// Host names by which a link is recognised as belonging to one of these services.
export const LINK_HOSTS = Object.freeze({
  youtube: hostList("VITE_LUMETTA_YOUTUBE_HOSTS", ["youtube.com", "www.youtube.com", "m.youtube.com", "music.youtube.com"]),
  youtubeShort: hostList("VITE_LUMETTA_YOUTUBE_SHORT_HOSTS", ["youtu.be"]),
  spotify: hostList("VITE_LUMETTA_SPOTIFY_HOSTS", ["open.spotify.com", "play.spotify.com"]),
  github: hostList("VITE_LUMETTA_GITHUB_HOSTS", ["github.com", "www.github.com"]),
  instagram: hostList("VITE_LUMETTA_INSTAGRAM_HOSTS", ["instagram.com", "www.instagram.com"]),
  discordPictures: hostList("VITE_LUMETTA_DISCORD_PICTURE_HOSTS", ["cdn.discordapp.com", "media.discordapp.net"]),
});

// The GIF search service behind the servers' "/api/gifs" endpoints, credited in the picker.
export const GIF_SERVICE_URL = setting("VITE_LUMETTA_GIF_SERVICE_URL", "https://klipy.com");

// Watch-together channels play in YouTube's privacy-enhanced player; its site's hosts also
// count as video links.
export const YOUTUBE_PLAYER_ORIGIN = setting("VITE_LUMETTA_YOUTUBE_PLAYER_ORIGIN", "https://www.youtube-nocookie.com");
export const YOUTUBE_EMBED_HOSTS = hostList("VITE_LUMETTA_YOUTUBE_EMBED_HOSTS", ["youtube-nocookie.com", "www.youtube-nocookie.com"]);
