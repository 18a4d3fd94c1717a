// Sending through the outbox: 1,000 messages to one channel of the local community server through
// the page's send path (pending copy, outbox entry in the identity's cache, signature, POST,
// settling), loaded from its sources through Vite, against a bare loop of signed fetches to the
// same endpoint, in one run: node bench/outbox_send.mjs. It runs in Node with a stand-in for the
// host's cache commands (SQLite through better-sqlite3), not through the real host's bridge.
import { generateKeyPairSync, sign } from "node:crypto";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { startCommunityServer } from "../testing/community-server/server.mjs";
import { figure } from "./figure.mjs";

const COUNT = 1_000;
const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const pageDir = join(root, "page");
const requireFromPage = createRequire(join(pageDir, "package.json"));
const { createServer } = await import(pathToFileURL(requireFromPage.resolve("vite")).href);

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
function summary(latencies, totalMs) {
  const sorted = [...latencies].sort((a, b) => a - b);
  return { perSecond: (COUNT / totalMs) * 1000, p50: percentile(sorted, 50), p99: percentile(sorted, 99) };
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
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const me = {
    publicKey: publicKey.export({ format: "jwk" }).x,
    username: "bench",
    privateKeyBytes: new Uint8Array(privateKey.export({ format: "der", type: "pkcs8" })),
  };
  server.chat.setOwner(me.publicKey, { username: "bench" });
  const token = server.issueToken(me.publicKey);
  const channels = await (await fetch(`${server.url}/channels`, { headers: { Authorization: `Bearer ${token}` } })).json();
  const channel = channels.find((c) => c.name === "general").id;

  const api = await vite.ssrLoadModule("/src/core/api/index.ts");
  const send = await vite.ssrLoadModule("/src/chat/send/index.ts");
  const deps = await vite.ssrLoadModule("/src/chat/send/deps.ts");
  const { createSqlStore } = await vite.ssrLoadModule("/src/core/localStore/sqlStore.ts");
  const { localDbOver } = await vite.ssrLoadModule("/src/core/localStore/hostDb.ts");
  const { createSqliteHost } = await vite.ssrLoadModule("/src/core/localStore/testing/sqliteHost.ts");
  const tokens = new Map([[server.url, token]]);
  api.configureApiClient({
    publicKey: me.publicKey,
    signChallenge: async (c) => sign(null, Buffer.from(c), privateKey).toString("base64url"),
    getSessionToken: (url) => tokens.get(url) ?? null,
    setSessionToken: (url, t) => void tokens.set(url, t),
    onSessionExpired: (url) => void tokens.delete(url),
  });
  // The identity's cache file as the host keeps it: SQLite behind the cache commands.
  const cache = createSqliteHost();
  const dbFor = (identityPublicKey) => localDbOver(cache.host.invoke, identityPublicKey);
  deps.setSendDeps({ local: createSqlStore(dbFor), outbox: true });
  const target = { sender: me, serverUrl: server.url, channelId: channel };

  // Warm both paths (module code, the sign-in, the schema) before measuring.
  await send.sendMessage(target, "warm-up", null);

  const outboxLatencies = [];
  let started = performance.now();
  for (let i = 0; i < COUNT; i += 1) {
    const t0 = performance.now();
    const error = await send.sendMessage(target, `outbox message ${i}`, null);
    if (error !== null) throw new Error(`send ${i} failed: ${error}`);
    outboxLatencies.push(performance.now() - t0);
  }
  const outbox = summary(outboxLatencies, performance.now() - started);

  const bareLatencies = [];
  started = performance.now();
  for (let i = 0; i < COUNT; i += 1) {
    const t0 = performance.now();
    const timestamp = new Date().toISOString();
    const content = `bare message ${i}`;
    const signature = sign(null, Buffer.from(`${channel}:${timestamp}:${content}`), privateKey).toString("base64url");
    const response = await fetch(`${server.url}/messages`, {
      method: "POST",
      headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
      body: JSON.stringify({ roomId: channel, content, timestamp, tempId: Date.now() * 1000 + i, replyToId: null, userId: me.publicKey, senderName: "bench", signature }),
    });
    if (!response.ok) throw new Error(`bare post ${i} failed: ${response.status}`);
    await response.json();
    bareLatencies.push(performance.now() - t0);
  }
  const bare = summary(bareLatencies, performance.now() - started);
  const left = cache.database(me.publicKey).prepare("SELECT count(*) AS n FROM outbox").get().n;

  const where = "(Node, host cache commands stood in by better-sqlite3, not the real bridge)";
  const baselineWhat = "bare loop of signed fetches to the same endpoint";
  const note = `${COUNT} messages, outbox left ${left}`;
  figure({ what: `outbox send ${where}: messages per second`, ours: [outbox.perSecond], baseline: [bare.perSecond], baselineWhat, unit: "msg/s", note });
  figure({ what: `outbox send ${where}: send to confirmed p50`, ours: [outbox.p50], baseline: [bare.p50], baselineWhat, note });
  figure({ what: `outbox send ${where}: send to confirmed p99`, ours: [outbox.p99], baseline: [bare.p99], baselineWhat, note });
  cache.close();
} finally {
  await server.close();
  await vite.close();
}
