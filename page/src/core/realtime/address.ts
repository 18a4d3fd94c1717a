/** The socket address of a server: ws(s) scheme, "/ws", and the session token URL-encoded. */
export function socketAddress(baseUrl: string, token: string): string {
  const base = baseUrl.replace(/^https:\/\//, "wss://").replace(/^http:\/\//, "ws://");
  return `${base}/ws?token=${encodeURIComponent(token)}`;
}
