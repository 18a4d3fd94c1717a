#!/usr/bin/env node
// node testing/community-server/main.mjs [--port N]   (random port when none is given)
import { startCommunityServer } from "./server.mjs";

const at = process.argv.indexOf("--port");
const port = at >= 0 ? Number(process.argv[at + 1]) : 0;
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error("usage: main.mjs [--port N]");
  process.exit(2);
}

const server = await startCommunityServer({ port });
console.log(`community server listening on ${server.url}`);

const stop = () => server.close().then(() => process.exit(0));
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
