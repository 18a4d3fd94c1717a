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
