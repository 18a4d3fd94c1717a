// Reconnect storm: the page's real-time connection (loaded from its sources through Vite) against
// the local community server. 50 drops each after a successful reopen, then 50 refused reopenings
// in a row; the time until the socket is open again and the number of sign-ins, against what the
// backoff formula expects, in one run: node bench/reconnect_storm.mjs
import { generateKeyPairSync, sign } from "node:crypto";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { startCommunityServer } from "../testing/community-server/server.mjs";
import { figure } from "./figure.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const pageDir = join(root, "page");
const requireFromPage = createRequire(join(pageDir, "package.json"));
const { createServer } = await import(pathToFileURL(requireFromPage.resolve("vite")).href);
const { WebSocket: NodeWebSocket } = requireFromPage("ws");

const DROPS = 50;
const TIMING = { heartbeatMs: 60_000, deadAfterMs: 600_000, watchdogMs: 60_000, probeTimeoutMs: 8_000, backoffBaseMs: 20, backoffMaxMs: 160 };
const meanDelay = (n) => 0.75 * Math.min(TIMING.backoffMaxMs, TIMING.backoffBaseMs * 2 ** Math.max(0, n - 1));

let opened = 0;
class CountingSocket extends NodeWebSocket {
  constructor(url) {
    super(url);
    this.addEventListener("open", () => (opened += 1));
    this.addEventListener("error", () => {});
  }
}
globalThis.WebSocket = CountingSocket;
globalThis.__LUMETTA_WS_TIMING__ = TIMING;

async function waitOpened(count) {
  while (opened < count) await new Promise((resolve) => setImmediate(resolve));
}

const vite = await createServer({
  root: pageDir,
  configFile: false,
  logLevel: "error",
  appType: "custom",
  server: { middlewareMode: true, hmr: false },
});
const server = await startCommunityServer();
try {
  const api = await vite.ssrLoadModule("/src/core/api/index.ts");
  const realtime = await vite.ssrLoadModule("/src/core/realtime/index.ts");
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const tokens = new Map();
  api.configureApiClient({
    publicKey: publicKey.export({ format: "jwk" }).x,
    signChallenge: async (c) => sign(null, Buffer.from(c), privateKey).toString("base64url"),
    getSessionToken: (url) => tokens.get(url) ?? null,
    setSessionToken: (url, token) => void tokens.set(url, token),
    onSessionExpired: (url) => void tokens.delete(url),
  });
  const leave = realtime.subscribeServerSocket(server.url, () => {});
  await waitOpened(1);
  server.resetCounts();

  // Drops after a successful open: every reconnect is the first step of the backoff again.
  let started = performance.now();
  for (let i = 1; i <= DROPS; i += 1) {
    server.closeSockets(1006);
    await waitOpened(1 + i);
  }
  const dropsMs = performance.now() - started;
  const dropsExpected = DROPS * meanDelay(1);
  const dropsSignIns = server.requests("POST /auth/challenge");

  // Refused reopenings in a row: the delay grows to its ceiling, with a sign-in before each retry.
  server.resetCounts();
  server.refuseUpgrades(DROPS);
  started = performance.now();
  server.closeSockets(1006);
  await waitOpened(2 + DROPS);
  const refusedMs = performance.now() - started;
  let refusedExpected = 0;
  for (let n = 1; n <= DROPS + 1; n += 1) refusedExpected += meanDelay(n);
  const refusedSignIns = server.requests("POST /auth/challenge");
  leave();

  const bounds = (mean) => `${(mean / 1.5).toFixed(0)}-${((mean * 4) / 3).toFixed(0)} ms`;
  figure({
    what: `reconnect storm: ${DROPS} drops after open, until open again in total`,
    ours: [dropsMs],
    baseline: [dropsExpected],
    baselineWhat: `the backoff formula's mean, bounds ${bounds(dropsExpected)}`,
    note: `${((dropsMs - dropsExpected) / DROPS).toFixed(1)} ms per reopen beyond the delay; sign-ins ${dropsSignIns} (expected 0)`,
  });
  figure({
    what: `reconnect storm: ${DROPS} refusals in a row, until open again`,
    ours: [refusedMs],
    baseline: [refusedExpected],
    baselineWhat: `the backoff formula's mean, bounds ${bounds(refusedExpected)}`,
    note: `sign-ins ${refusedSignIns} (expected ${DROPS})`,
  });
} finally {
  await server.close();
  await vite.close();
}
