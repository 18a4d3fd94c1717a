// @vitest-environment node
// The send path end to end: the page's modules against the local community server over real
// HTTP and a real socket, with the identity's cache as the host keeps it, and injected faults.
import { afterAll, afterEach, beforeAll, beforeEach, expect, it, vi } from "vitest";
import { startCommunityServer, type CommunityServer } from "../../../../testing/community-server/server.mjs";
import type { SendControls } from "../../../../testing/community-server/chat-send.mjs";
import type { ChatMessage } from "../../core/store/appStore";
import { RecordingSocket } from "../../core/realtime/testing/recordingSocket";
import { hostCache, loadPage, nodeIdentity } from "./testing/liveSetup";

const POST_TIMEOUT_MS = 400;
const me = nodeIdentity("ann");

let server: CommunityServer;
let channel: string;
let cache: ReturnType<typeof hostCache>;
let page: Awaited<ReturnType<typeof loadPage>>;
let unsubscribe: () => void;
let echoes: Record<string, unknown>[];
const stored = () => (server.send as SendControls).stored().filter((m) => m.senderId === me.publicKey);

beforeAll(async () => {
  server = await startCommunityServer();
  server.chat.setOwner(me.publicKey, { username: "ann" });
  const token = server.issueToken(me.publicKey);
  const channels = (await (await fetch(`${server.url}/channels`, { headers: { Authorization: `Bearer ${token}` } })).json()) as {
    id: string;
    name: string;
  }[];
  channel = channels.find((c) => c.name === "general")!.id;
});
afterAll(() => server.close());

const key = () => page.store.channelKey(server.url, channel);
const held = (): ChatMessage[] => page.store.useAppStore.getState().messageCache[key()]?.messages ?? [];
const target = () => ({ sender: me, serverUrl: server.url, channelId: channel });

async function until(condition: () => boolean, what: string, ms = 5_000) {
  const deadline = Date.now() + ms;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 5));
  }
}

/** Starts the page: its modules, the API client, the cache and the server's socket. */
async function startPage(wrapFetch?: (fetch: typeof page.api.apiFetch) => typeof page.api.apiFetch) {
  vi.resetModules();
  page = await loadPage();
  const tokens = new Map<string, string>();
  page.api.configureApiClient({
    publicKey: me.publicKey,
    signChallenge: async (challenge) => me.signText(challenge),
    getSessionToken: (url) => tokens.get(url) ?? null,
    setSessionToken: (url, token) => void tokens.set(url, token),
    onSessionExpired: (url) => void tokens.delete(url),
  });
  const local = page.sql.createSqlStore(cache.dbFor);
  page.deps.setSendDeps({
    local,
    outbox: true,
    postTimeoutMs: POST_TIMEOUT_MS,
    fetch: wrapFetch ? wrapFetch(page.api.apiFetch) : page.api.apiFetch,
  });
  page.store.useAppStore.getState().initChannel(key());
  echoes = [];
  // The list's part of the road: an echo with our temporary id replaces the pending copy.
  unsubscribe = page.realtime.subscribeServerSocket(server.url, (frame) => {
    if (frame.type !== "NEW_MESSAGE") return;
    echoes.push(frame);
    const { type: _type, tempId, messageType, ...message } = frame;
    const state = page.store.useAppStore.getState();
    if (message.senderId === me.publicKey && held().some((m) => m.id === tempId)) {
      state.updateMessage(key(), tempId as number, { ...(message as unknown as ChatMessage), type: messageType as "text" });
    }
  });
  await until(() => server.sockets(me.publicKey) === 1, "the socket");
}

beforeEach(async () => {
  vi.stubGlobal("WebSocket", RecordingSocket);
  cache = hostCache();
  server.clearFaults();
  server.resetCounts();
  await startPage();
});

afterEach(async () => {
  unsubscribe();
  await until(() => server.sockets(me.publicKey) === 0, "the socket to close");
  cache.fake.close();
  vi.unstubAllGlobals();
});

it("shows the message at once and lets the server's echo settle the pending copy", async () => {
  unsubscribe();
  await until(() => server.sockets(me.publicKey) === 0, "the first socket to close");
  let settledByEcho = false;
  // Holds the POST answer back until the echo has arrived, so only the echo can settle the copy.
  await startPage((fetch) => async (base, path, init) => {
    const response = await fetch(base, path, init);
    if (path === "/messages" && response.ok) {
      await until(() => echoes.length > 0, "the echo");
      settledByEcho = held()[0]?.status === undefined && held()[0]?.id === echoes[0]!.id;
    }
    return response;
  });

  const sent = page.send.sendMessage(target(), "hello there ", null);
  expect(held()).toMatchObject([{ content: "hello there ", status: "pending" }]);
  const tempId = held()[0]!.id;
  expect(await sent).toBeNull();
  expect(settledByEcho).toBe(true);
  expect(echoes[0]).toMatchObject({ tempId, messageType: "text", content: "hello there ", senderId: me.publicKey });
  expect(held()).toEqual([expect.objectContaining({ id: echoes[0]!.id, content: "hello there " })]);
  expect(cache.outbox(me.publicKey)).toEqual([]);
  expect(cache.cached(me.publicKey)).toEqual([{ id: echoes[0]!.id, status: null, content: "hello there " }]);
});

it.each([
  ["503", { status: 503 }],
  ["429", { status: 429, body: { error: "Slow down" } }],
  ["408", { status: 408 }],
  ["a stall past the time-out", { delayMs: POST_TIMEOUT_MS + 300 }],
])("retries a post refused with %s from the outbox and stores it exactly once", async (_case, fault) => {
  server.force("POST /messages", { ...fault, times: 1 });
  const error = await page.send.sendMessage(target(), `after ${_case}`, null);
  expect(error).not.toBeNull();
  const tempId = held()[0]!.id;
  expect(cache.outbox(me.publicKey)).toEqual([expect.objectContaining({ local_id: String(tempId), attempt_count: 1 })]);

  // Whatever the server makes of the abandoned request happens before the retry.
  if ("delayMs" in fault) await new Promise((r) => setTimeout(r, 400));
  await page.send.flushOutbox(me, server.url);
  expect(cache.outbox(me.publicKey)).toEqual([]);
  expect((server.send as SendControls).countByTempId(me.publicKey, tempId)).toBe(1);
  expect(stored().filter((m) => m.content === `after ${_case}`)).toHaveLength(1);
  await until(() => held()[0]?.status === undefined, "the copy to settle");
});

it.each([
  ["403", 403, "HTTP 403: Missing permission"],
  ["422", 422, "HTTP 422: Not accepted"],
])("drops a post refused with %s for good and leaves it failed", async (_case, status, text) => {
  server.force("POST /messages", { status, body: { error: text.split(": ")[1] }, times: 1 });
  expect(await page.send.sendMessage(target(), "refused", null)).toBe(text);
  expect(held()[0]!.status).toBe("failed");
  expect(cache.outbox(me.publicKey)).toEqual([]);
  await page.send.flushOutbox(me, server.url);
  expect(server.requests("POST /messages")).toBe(1);
  expect(page.send.hasRetry(held()[0]!.id)).toBe(true);
});

it("delivers three quick sends in typing order, never posting one entry twice at once", async () => {
  server.force("POST /messages", { delayMs: 50, times: 3 });
  const sends = ["one", "two", "three"].map((text) => page.send.sendMessage(target(), text, null));
  // A flush and a press while the first is on the wire find it claimed.
  const first = held()[0]!.id;
  await until(() => server.requests("POST /messages") === 1, "the first post");
  await Promise.all([page.send.flushOutbox(me, server.url), page.send.retryMessage(first)]);
  expect(await Promise.all(sends)).toEqual([null, null, null]);
  expect(server.requests("POST /messages")).toBe(3);
  expect(stored().slice(-3).map((m) => m.content)).toEqual(["one", "two", "three"]);
});

it("uploads an attachment once even when the post has to be retried", async () => {
  server.force("POST /messages", { status: 503, times: 1 });
  const file = new File([new Uint8Array([137, 80, 78, 71])], "dot.png", { type: "image/png" });
  const attachment = { id: "a1", kind: "image" as const, name: "dot.png", mimeType: "image/png", uri: "blob:dot", file };
  expect(await page.send.sendMessage(target(), "look", null, [attachment])).toBe("HTTP 503: forced status 503");
  await page.send.flushOutbox(me, server.url);
  expect(server.requests("POST /upload")).toBe(1);
  const [message] = stored().slice(-1);
  expect(message!.content).toMatch(new RegExp(`^look\\n${server.url}/uploads/media/[0-9a-f-]{36}\\.png$`));
  const name = message!.content.split("/").pop()!;
  expect([...(server.send as SendControls).upload(name)!.data]).toEqual([137, 80, 78, 71]);
});

it("keeps messages in the outbox while the server refuses, across a restart, and delivers each once when it is back", async () => {
  server.force("POST /messages", { status: 503 });
  await page.send.sendMessage(target(), "while down 1", null);
  await page.send.sendMessage(target(), "while down 2", null);
  await page.send.flushOutbox(me, server.url);
  expect(cache.outbox(me.publicKey).map((e) => e.attempt_count)).toEqual([2, 2]);
  expect(cache.cached(me.publicKey).map((m) => m.status)).toEqual(["failed", "failed"]);

  // The page starts again: nothing in memory survives, the cache file does.
  unsubscribe();
  await until(() => server.sockets(me.publicKey) === 0, "the old socket to close");
  await startPage();
  server.clearFaults();
  const before = stored().length;
  await page.send.flushOutbox(me, server.url);
  expect(stored().slice(before).map((m) => m.content)).toEqual(["while down 1", "while down 2"]);
  expect(cache.outbox(me.publicKey)).toEqual([]);
  expect(cache.cached(me.publicKey).map((m) => m.status)).toEqual([null, null]);
  await page.send.flushOutbox(me, server.url);
  expect(stored().length).toBe(before + 2);
});
