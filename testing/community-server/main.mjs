#!/usr/bin/env node
// node testing/community-server/main.mjs [--port N] [--with-unit [--unit-port N]]
// (random port when none is given). --with-unit also starts the test forwarding unit
// (testing/forwarding-unit, default port 7880) and hands out voice tokens for it.
import { startCommunityServer } from "./server.mjs";

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at >= 0 ? Number(process.argv[at + 1]) : fallback;
};
const port = option("--port", 0);
const unitPort = option("--unit-port", 7880);
if (![port, unitPort].every((p) => Number.isInteger(p) && p >= 0 && p <= 65535)) {
  console.error("usage: main.mjs [--port N] [--with-unit [--unit-port N]]");
  process.exit(2);
}

const server = await startCommunityServer({ port });
console.log(`community server listening on ${server.url}`);
console.log(`owner token: ${server.chat.ownerToken}`);
let unit = null;
if (process.argv.includes("--with-unit")) {
  const { startForwardingUnit } = await import("../forwarding-unit/unit.mjs");
  unit = await startForwardingUnit({ port: unitPort, apiKey: server.voice.unit.apiKey, apiSecret: server.voice.unit.apiSecret });
  server.voice.setLivekitUrl(unit.url);
  console.log(`forwarding unit listening on ${unit.url}`);
}

const stop = () => Promise.all([server.close(), unit?.close()]).then(() => process.exit(0));
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
