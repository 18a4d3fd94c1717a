// The address typed in the add-server dialog, made into a server base URL.
import { isLocalHost, upgradeToHttps } from "../../core/api";

export const INVALID_SERVER_ADDRESS = "Invalid server address.";
export const DUPLICATE_SERVER_ADDRESS = "This server is already in your list.";

function hostOf(text: string): string | null {
  try {
    return new URL(`https://${text}`).hostname;
  } catch {
    return null;
  }
}

/** The base URL, or null when the text is not a server address. */
export function normalizeServerAddress(input: string): string | null {
  const text = input.trim();
  let url: string;
  if (text.startsWith("http://") || text.startsWith("https://")) {
    url = upgradeToHttps(text);
  } else {
    const host = hostOf(text);
    if (!host) return null;
    url = (isLocalHost(host) ? "http://" : "https://") + text;
  }
  if (url.endsWith("/")) url = url.slice(0, -1);
  try {
    return new URL(url).hostname ? url : null;
  } catch {
    return null;
  }
}

/** One text per server however its address was written: scheme, host, port and path. */
export function serverAddressKey(url: string): string {
  try {
    const parsed = new URL(url);
    return `${parsed.protocol}//${parsed.host}${parsed.pathname.replace(/\/+$/, "")}`;
  } catch {
    return url.trim().toLowerCase();
  }
}
