// Types of the search family's test controls (`server.search`).
export interface BannerEntry {
  global: string | null;
  server: string | null;
  mode: "global" | "server" | "none";
}

export interface SearchControls {
  banner(publicKey: string): BannerEntry;
  setBanner(publicKey: string, entry: Partial<BannerEntry>): void;
  bannerFile(name: string): { data: Uint8Array; type: string; crop: unknown } | null;
}
