#!/usr/bin/env node
// node testing/forwarding-unit/main.mjs [--port 7880] [--key K] [--secret S] [--verbose]
// Key and secret default to LUMETTA_UNIT_KEY / LUMETTA_UNIT_SECRET, then to the local
// community server's development pair.
import { startForwardingUnit } from "./unit.mjs";
import { DEV_UNIT_KEY, DEV_UNIT_SECRET } from "./devKeys.mjs";

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at >= 0 ? process.argv[at + 1] : fallback;
};
const port = Number(option("--port", "7880"));
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error("usage: main.mjs [--port N] [--key K] [--secret S] [--verbose]");
  process.exit(2);
}
const apiKey = option("--key", process.env.LUMETTA_UNIT_KEY || DEV_UNIT_KEY);
const apiSecret = option("--secret", process.env.LUMETTA_UNIT_SECRET || DEV_UNIT_SECRET);
const verbose = process.argv.includes("--verbose");
const unit = await startForwardingUnit({ port, apiKey, apiSecret, log: verbose ? (line) => console.log(line) : undefined });
console.log(`forwarding unit listening on ${unit.url}`);

const stop = () => unit.close().then(() => process.exit(0));
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
