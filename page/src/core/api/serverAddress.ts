const OCTET = "(\\d{1,2}|1\\d\\d|2\\d\\d)";
const IPV4 = new RegExp(`^${OCTET}\\.${OCTET}\\.${OCTET}\\.${OCTET}$`);

/** Loopback names and private IPv4 ranges (link-local 169.254 is not local here). */
export function isLocalHost(hostName: string): boolean {
  const host = hostName.toLowerCase();
  if (host === "localhost" || host === "::1" || host === "[::1]" || host.endsWith(".localhost")) return true;
  const match = IPV4.exec(host);
  if (!match) return false;
  const octets = match.slice(1, 5).map(Number);
  if (octets.some((n) => n > 255)) return false;
  const [a, b] = octets;
  return a === 127 || a === 10 || (a === 172 && b >= 16 && b <= 31) || (a === 192 && b === 168);
}

function parse(url: string): URL | null {
  try {
    return new URL(url);
  } catch {
    return null;
  }
}

export function isSecureOrLocal(url: string): boolean {
  if (url.startsWith("https://") || url.startsWith("wss://")) return (parse(url)?.hostname ?? "") !== "";
  if (url.startsWith("http://") || url.startsWith("ws://")) {
    const parsed = parse(url);
    return parsed !== null && isLocalHost(parsed.hostname);
  }
  return false;
}

export function upgradeToHttps(url: string): string {
  if (!url.startsWith("http://")) return url;
  const parsed = parse(url);
  if (!parsed || isLocalHost(parsed.hostname)) return url;
  return "https://" + url.slice("http://".length);
}
