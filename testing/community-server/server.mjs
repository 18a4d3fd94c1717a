// A local community server for the page's tests. Loopback only. Each route family lives in its
// own module and registers its paths on the shared router.
import { createServer } from "node:http";
import { createRouter, corsHeaders, HttpError, readRequest, sendJson } from "./http.mjs";
import { createFaults } from "./faults.mjs";
import { createAuth } from "./auth.mjs";
import { createUsers } from "./users.mjs";
import { createRealtime } from "./realtime.mjs";
import { registeredFamilies } from "./families.mjs";
// Route families: one import line each; the module registers itself.
import "./chat-structure.mjs";
import "./chat-send.mjs";
import "./chat-history.mjs";
import "./search.mjs";
import "./admin.mjs";
import "./admin-extra.mjs";
import "./friends.mjs";
import "./voice.mjs";
import "./canvas-embed.mjs";
import "./hostile.mjs";

export async function startCommunityServer({
  port = 0,
  now = () => Date.now(),
  challengeTtlMs = 60_000,
  extraOrigins = [],
} = {}) {
  const router = createRouter();
  const faults = createFaults();
  const users = createUsers();
  const clientFrames = [];
  const frameHandlers = [];
  const openHandlers = [];
  const closeHandlers = [];
  const auth = createAuth({ now, challengeTtlMs, onSignIn: (key) => users.ensure(key) });
  const realtime = createRealtime({
    auth,
    faults,
    onClientFrame: (client, frame) => {
      clientFrames.push({ publicKey: client.publicKey, frame });
      for (const handler of frameHandlers) handler(client.publicKey, frame);
    },
    onOpen: (client) => openHandlers.forEach((handler) => handler(client.publicKey)),
    onClose: (client) => closeHandlers.forEach((handler) => handler(client.publicKey)),
  });

  auth.register(router);
  users.register(router);

  let boundUrl = "";
  const shared = {};
  const familyControls = {};
  for (const family of registeredFamilies()) {
    familyControls[family.name] =
      family.setup({
        router,
        users,
        auth,
        realtime,
        faults,
        now,
        shared,
        baseUrl: () => boundUrl,
        onClientFrame: (handler) => frameHandlers.push(handler),
        onSocketOpen: (handler) => openHandlers.push(handler),
        onSocketClose: (handler) => closeHandlers.push(handler),
      }) ?? {};
  }

  async function handle(req, res) {
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    const key = `${req.method} ${url.pathname}`;
    const cors = corsHeaders(req, extraOrigins);
    const answer = (status, body) => sendJson(res, status, body, cors);
    faults.count(key);

    if (req.method === "OPTIONS") return sendJson(res, 204, undefined, cors);
    if (await faults.apply(key, answer)) return;

    const found = router.find(req.method, url.pathname);
    if (!found) return answer(404, { error: "Not found" });
    if (found.methodNotAllowed) return answer(405, { error: "Method not allowed" });

    const bearer = /^Bearer (.+)$/.exec(req.headers.authorization ?? "")?.[1] ?? null;
    const publicKey = auth.tokenOwner(bearer);
    if (found.route.auth && !publicKey) return answer(401, { error: "Unauthorized" });

    const { body, raw } = await readRequest(req, found.route.maxBodyBytes);
    const [status, value] = await found.route.handler({ req, url, params: found.params, body, raw, publicKey });
    answer(status, value);
  }

  const server = createServer((req, res) => {
    handle(req, res).catch((error) => {
      const status = error instanceof HttpError ? error.status : 500;
      if (!res.headersSent) sendJson(res, status, { error: error.message }, corsHeaders(req, extraOrigins));
      else res.destroy();
    });
  });

  server.on("upgrade", (req, socket, head) => {
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    if (url.pathname !== "/ws") {
      socket.write("HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
      socket.destroy();
      return;
    }
    realtime.handleUpgrade(req, socket, head, url);
  });

  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", resolve);
  });
  const address = server.address();
  const boundPort = typeof address === "object" && address ? address.port : port;
  boundUrl = `http://127.0.0.1:${boundPort}`;

  return {
    url: boundUrl,
    port: boundPort,
    router,

    requests: faults.requests,
    resetCounts: faults.resetCounts,
    force: faults.force,
    clearFaults: faults.clear,

    issueToken: auth.issueToken,
    revokeTokens: auth.revokeTokens,
    tokenOwner: auth.tokenOwner,

    user: users.get,
    setUser: users.set,

    push: realtime.push,
    closeSockets: realtime.closeSockets,
    setSilent: realtime.setSilent,
    refuseUpgrades: realtime.refuseUpgrades,
    sockets: realtime.sockets,
    upgradeTokens: realtime.upgradeTokens,
    clientFrames,
    ...familyControls,

    close() {
      realtime.close();
      server.closeAllConnections?.();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
}
