// The page served from its sources by Vite on 127.0.0.1, so that a browser test can load the
// application or a harness page and reach the running modules.
import { join } from "node:path";
import type { Server } from "node:http";
import { createServer } from "vite";
import { loopbackOrigin } from "./loopback";

export interface DevServer {
  /** The address of the served page, without a trailing "/". */
  origin: string;
  close(): Promise<void>;
}

export async function startDevServer(): Promise<DevServer> {
  const vite = await createServer({
    root: join(__dirname, "../.."),
    configFile: join(__dirname, "../../vite.config.ts"),
    logLevel: "silent",
    server: { host: "127.0.0.1", port: 0, strictPort: false, hmr: false },
  });
  await vite.listen();
  return { origin: loopbackOrigin(vite.httpServer as Server), close: () => vite.close() };
}
