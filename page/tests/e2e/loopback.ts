// Servers of the browser tests listen on the loopback address only, on a port the system picks.
import type { Server } from "node:http";

/** The origin a listening server answers on. */
export function loopbackOrigin(server: Server): string {
  const address = server.address();
  return `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;
}

/** Starts `server` on 127.0.0.1 and gives its origin. */
export async function listenOnLoopback(server: Server): Promise<string> {
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  return loopbackOrigin(server);
}
