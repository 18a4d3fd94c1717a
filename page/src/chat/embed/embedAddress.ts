// Whether an address may be shown in a channel's frame, and whether it points at this
// computer or a private network (which the consent panel then says).

export type AddressVerdict =
  | { refusal: string }
  | { url: string; origin: string; host: string; privateNetwork: boolean };

export const NO_ADDRESS = "No page has been set for this channel.";
export const INVALID_ADDRESS = "That address is not valid.";
export const HTTPS_ONLY = "Only https:// pages can be shown.";
export const WEB_ONLY = "Only web pages can be shown.";
export const LOGIN_REFUSED = "The address must not contain a login.";
export const OWN_ORIGIN = "That address is part of Lumetta itself, so it cannot be shown here.";

const LOOPBACK = new Set(["localhost", "127.0.0.1", "[::1]"]);
const PRIVATE_SUFFIXES = [".local", ".internal", ".lan", ".home.arpa"];

function privateIpv4(host: string): boolean | null {
  const parts = host.split(".");
  if (parts.length !== 4 || !parts.every((p) => /^\d{1,3}$/.test(p) && Number(p) <= 255)) return null;
  const [a, b] = parts.map(Number) as [number, number];
  return a === 10 || a === 127 || a === 0 || (a === 172 && b >= 16 && b <= 31) || (a === 192 && b === 168) || (a === 169 && b === 254);
}

export function isPrivateNetwork(hostname: string): boolean {
  const host = hostname.toLowerCase();
  if (host === "localhost" || host.endsWith(".localhost")) return true;
  if (host.includes(":")) {
    const bare = host.replace(/^\[|\]$/g, "");
    return bare === "::1" || bare.startsWith("fc") || bare.startsWith("fd") || bare.startsWith("fe80");
  }
  if (PRIVATE_SUFFIXES.some((suffix) => host.endsWith(suffix))) return true;
  const ipv4 = privateIpv4(host);
  if (ipv4 !== null) return ipv4;
  return !host.includes(".");
}

export function checkEmbedAddress(address: string | null | undefined, pageOrigin: string): AddressVerdict {
  const text = (address ?? "").trim();
  if (!text) return { refusal: NO_ADDRESS };
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return { refusal: INVALID_ADDRESS };
  }
  if (url.protocol === "http:") {
    if (!LOOPBACK.has(url.hostname)) return { refusal: HTTPS_ONLY };
  } else if (url.protocol !== "https:") return { refusal: WEB_ONLY };
  if (url.username || url.password) return { refusal: LOGIN_REFUSED };
  if (url.origin === pageOrigin) return { refusal: OWN_ORIGIN };
  return { url: url.href, origin: url.origin, host: url.host, privateNetwork: isPrivateNetwork(url.hostname) };
}

export const isAccepted = (verdict: AddressVerdict): verdict is Exclude<AddressVerdict, { refusal: string }> => !("refusal" in verdict);
