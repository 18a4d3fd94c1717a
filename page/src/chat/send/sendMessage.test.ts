import { createPublicKey, verify } from "node:crypto";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { channelKey, useAppStore } from "../../core/store/appStore";
import { base64UrlToBytes, bytesToBase64Url } from "../../identity";
import { RFC8032_PKCS8, RFC8032_PUBLIC } from "../../identity/testing/keys";
import { clearChannelQueues } from "./channelQueue";
import { clearInFlight } from "./inFlight";
import { resetSendDeps, setSendDeps } from "./deps";
import { clearHeldFiles } from "./fileMemory";
import { flushOutbox } from "./flushOutbox";
import { clearRetries, hasRetry, isQueued, retryMessage } from "./retryRegistry";
import { sendGif, sendMessage, type SendTarget } from "./sendMessage";
import { resetTempIds } from "./tempId";
import { ATTACHMENT_GONE } from "./uploadAttachment";
import { createFakeCache, createFakeServer, type FakeCache, type FakeServer } from "./testing/fakeServer";
import { preloadModules, hostBridgeModules } from "../../core/testing/preloadModules";

preloadModules(...hostBridgeModules);

const ME = bytesToBase64Url(RFC8032_PUBLIC);
const S = "https://chat.example";
const C = "general";
const KEY = channelKey(S, C);
const target: SendTarget = { sender: { publicKey: ME, username: "Ann", privateKeyBytes: RFC8032_PKCS8 }, serverUrl: S, channelId: C };

let server: FakeServer;
let cache: FakeCache;
let clock: number;

beforeEach(() => {
  server = createFakeServer();
  cache = createFakeCache();
  clock = Date.parse("2025-03-01T10:00:00.000Z");
  setSendDeps({ fetch: server.fetch, local: cache.local, outbox: true, now: () => clock });
  useAppStore.setState({ messageCache: {} });
  useAppStore.getState().initChannel(KEY);
});

afterEach(() => {
  vi.useRealTimers();
  resetSendDeps();
  resetTempIds();
  clearInFlight();
  clearChannelQueues();
  clearRetries();
  clearHeldFiles();
  cache.host.close();
  delete window.__LUMETTA_HOST__;
});

const held = () => useAppStore.getState().messageCache[KEY]?.messages ?? [];
const publicKey = createPublicKey({ key: { kty: "OKP", crv: "Ed25519", x: ME }, format: "jwk" });
// Waits on real turns of the event loop, also while fake timers hold the clock.
const realImmediate = globalThis.setImmediate;
const realNow = performance.now.bind(performance);
async function until(condition: () => boolean) {
  const deadline = realNow() + 4_000;
  while (!condition() && realNow() < deadline) await new Promise((r) => realImmediate(r));
  expect(condition()).toBe(true);
}
const deferred = () => {
  let release!: () => void;
  const promise = new Promise<void>((resolve) => (release = resolve));
  return { promise, release };
};

describe("a text message", () => {
  it("shows a pending copy at once, posts a signed payload and settles with the answer", async () => {
    const gate = deferred();
    server.script("/messages", { hold: gate.promise });
    const sent = sendMessage(target, "hello @x", 7);

    expect(held()).toMatchObject([
      { id: clock, content: "hello @x", roomId: C, senderId: ME, senderName: "Ann", replyToId: 7, status: "pending" },
    ]);
    await until(() => server.posts().length === 1);
    const post = server.posts()[0]!;
    expect(post).toMatchObject({
      roomId: C,
      content: "hello @x",
      timestamp: "2025-03-01T10:00:00.000Z",
      tempId: clock,
      replyToId: 7,
      userId: ME,
      senderName: "Ann",
    });
    const signed = `${C}:2025-03-01T10:00:00.000Z:hello @x`;
    expect(verify(null, Buffer.from(signed), publicKey, Buffer.from(base64UrlToBytes(String(post.signature))))).toBe(true);
    expect(cache.outbox(ME).map((e) => e.local_id)).toEqual([String(clock)]);
    expect(cache.cached(ME)).toEqual([{ id: clock, status: "pending", content: "hello @x" }]);

    gate.release();
    expect(await sent).toBeNull();
    expect(held()).toMatchObject([{ id: server.nextId, content: "hello @x" }]);
    expect(held()[0]!.status).toBeUndefined();
    expect(cache.cached(ME)).toEqual([{ id: server.nextId, status: null, content: "hello @x" }]);
    expect(cache.outbox(ME)).toEqual([]);
    expect(hasRetry(clock)).toBe(false);
  });

  it("gives two sends in one millisecond their own ids and outbox entries", async () => {
    server.script("/messages", 503, 503);
    await Promise.all([sendMessage(target, "one", null), sendMessage(target, "two", null)]);
    expect(held().map((m) => m.id)).toEqual([clock, clock + 1]);
    expect(cache.outbox(ME).map((e) => e.local_id)).toEqual([String(clock), String(clock + 1)]);
    expect(server.posts().map((p) => p.tempId)).toEqual([clock, clock + 1]);
  });

  it("rewrites shared links before anything is shown or signed", async () => {
    await sendMessage(target, "see https://youtu.be/dQw4w9WgXcQ?t=42.", null);
    expect(server.posts()[0]!.content).toBe("see https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42.");
  });

  it("sends nothing for blank text", async () => {
    expect(await sendMessage(target, "   ", null)).toBeNull();
    expect(held()).toEqual([]);
    expect(server.received).toEqual([]);
  });

  it("adds no pending copy while the view shows older history, but still sends", async () => {
    useAppStore.getState().setViewingHistory(KEY, true);
    expect(await sendMessage(target, "from the past", null)).toBeNull();
    expect(held()).toEqual([]);
    expect(server.posts()).toHaveLength(1);
  });
});

describe("a failed post", () => {
  it.each([
    [400, "bad", true, "HTTP 400: bad"],
    [401, undefined, true, "HTTP 401"],
    [403, "Missing permission", true, "HTTP 403: Missing permission"],
    [404, undefined, true, "HTTP 404"],
    [422, "Too long", true, "HTTP 422: Too long"],
    [408, undefined, false, "HTTP 408"],
    [429, "Slow down", false, "HTTP 429: Slow down"],
    [500, undefined, false, "HTTP 500"],
    [503, "Maintenance", false, "HTTP 503: Maintenance"],
  ])("status %i (%s): permanent %s", async (status, error, permanent, text) => {
    server.script("/messages", { status, error });
    expect(await sendMessage(target, "hi", null)).toBe(text);
    expect(held()[0]!.status).toBe("failed");
    expect(cache.cached(ME)[0]!.status).toBe("failed");
    expect(cache.outbox(ME)).toEqual(
      permanent ? [] : [expect.objectContaining({ local_id: String(clock), attempt_count: 1, last_error: text })],
    );
    // Either way a press can still retry it while the page runs; what the outbox keeps is queued.
    expect(hasRetry(clock)).toBe(true);
    expect(isQueued(clock)).toBe(!permanent);
  });

  it("keeps the entry after a network failure", async () => {
    server.script("/messages", "network");
    expect(await sendMessage(target, "hi", null)).toBe("Failed to fetch");
    expect(cache.outbox(ME)).toEqual([expect.objectContaining({ attempt_count: 1, last_error: "Failed to fetch" })]);
    expect(isQueued(clock)).toBe(true);
  });

  it("gives up on a stalled post after 30 s, aborts it and keeps the entry", async () => {
    vi.useFakeTimers();
    server.script("/messages", "stall");
    const sent = sendMessage(target, "hi", null);
    await until(() => server.posts().length === 1);
    await vi.advanceTimersByTimeAsync(30_000 - 1);
    expect(held()[0]!.status).toBe("pending");
    await vi.advanceTimersByTimeAsync(1);
    expect(await sent).toBe("Request timed out");
    expect(server.received[0]!.signal?.aborted).toBe(true);
    expect(cache.outbox(ME)).toEqual([expect.objectContaining({ attempt_count: 1, last_error: "Request timed out" })]);
  });

  it("is sent by the next flush after a 503 and by a press after a 403", async () => {
    server.script("/messages", 503);
    await sendMessage(target, "later", null);
    await flushOutbox(target.sender, S);
    expect(held()).toMatchObject([{ id: server.nextId, content: "later" }]);
    expect(cache.outbox(ME)).toEqual([]);
    expect(hasRetry(clock)).toBe(false);
    expect(isQueued(clock)).toBe(false);

    clock += 1_000;
    server.script("/messages", 403);
    await sendMessage(target, "refused", null);
    expect(cache.outbox(ME)).toEqual([]);
    await flushOutbox(target.sender, S);
    expect(server.posts()).toHaveLength(3);
    expect(await retryMessage(clock)).toBeNull();
    expect(server.posts()).toHaveLength(4);
    expect(held().map((m) => m.status)).toEqual([undefined, undefined]);
  });
});

describe("ordering and the in-flight set", () => {
  it("posts three quick sends to one channel one after another, in typing order", async () => {
    const gates = [deferred(), deferred(), deferred()];
    server.script("/messages", ...gates.map((g) => ({ hold: g.promise })));
    const sends = ["one", "two", "three"].map((text) => sendMessage(target, text, null));
    await until(() => server.posts().length === 1);
    gates[2]!.release();
    gates[1]!.release();
    await new Promise((r) => setTimeout(r, 20));
    expect(server.posts().map((p) => p.content)).toEqual(["one"]);
    gates[0]!.release();
    await Promise.all(sends);
    expect(server.posts().map((p) => p.content)).toEqual(["one", "two", "three"]);
  });

  it("lets sends to different channels overlap", async () => {
    const gate = deferred();
    server.script("/messages", { hold: gate.promise });
    const first = sendMessage(target, "here", null);
    const second = sendMessage({ ...target, channelId: "other" }, "there", null);
    await until(() => server.posts().length === 2);
    expect(server.posts().map((p) => p.content).sort()).toEqual(["here", "there"]);
    gate.release();
    await Promise.all([first, second]);
  });

  it("never posts one entry twice at once from the view, a flush and a press", async () => {
    const gate = deferred();
    server.script("/messages", { hold: gate.promise });
    const sent = sendMessage(target, "once", null);
    await until(() => server.posts().length === 1);
    await flushOutbox(target.sender, S);
    await retryMessage(clock);
    expect(server.posts()).toHaveLength(1);
    gate.release();
    await sent;
    expect(server.maxParallelPerTempId()).toBe(1);
  });

  it("runs one flush per identity and server at a time, oldest entry first", async () => {
    server.script("/messages", 503, 503);
    await sendMessage(target, "first", null);
    clock += 5;
    await sendMessage({ ...target, channelId: "other" }, "second", null);
    const gate = deferred();
    server.script("/messages", { hold: gate.promise });
    const flushing = flushOutbox(target.sender, S);
    await until(() => server.posts().length === 3);
    await flushOutbox(target.sender, S);
    expect(server.posts()).toHaveLength(3);
    gate.release();
    await flushing;
    expect(server.posts().slice(2).map((p) => p.content)).toEqual(["first", "second"]);
    expect(cache.outbox(ME)).toEqual([]);
  });
});

describe("a GIF", () => {
  it("carries the GIF fields and its alt text as content", async () => {
    const gif = { id: "g", gifUrl: "https://g/x.gif", gifFullUrl: "https://g/x-full.gif", gifWidth: 200, gifHeight: 100, altText: "cat" };
    await sendGif(target, gif, null);
    expect(server.posts()[0]).toMatchObject({
      type: "gif",
      content: "cat",
      gifUrl: "https://g/x.gif",
      gifFullUrl: "https://g/x-full.gif",
      gifWidth: 200,
      gifHeight: 100,
      gifAltText: "cat",
    });
    await sendGif(target, { id: "h", gifUrl: "https://g/y.gif" }, 3);
    expect(server.posts()[1]).toMatchObject({ content: "GIF", replyToId: 3 });
  });
});

describe("attachments", () => {
  const picture = (id: string, name = `${id}.png`) => ({
    id,
    kind: "image" as const,
    name,
    mimeType: "image/png",
    uri: `blob:${id}`,
    file: new File(["png"], name, { type: "image/png" }),
  });
  const uploads = () => server.received.filter((r) => r.path === "/upload");

  it("uploads all at once and posts the typed text followed by their URLs", async () => {
    const sent = sendMessage(target, "look", null, [picture("a"), picture("b")]);
    expect(held()[0]!.localAttachments).toEqual([
      { uri: "blob:a", kind: "image" },
      { uri: "blob:b", kind: "image" },
    ]);
    expect(await sent).toBeNull();
    expect(uploads().map((u) => ((u.body as FormData).get("file") as File).name)).toEqual(["a.png", "b.png"]);
    expect(server.posts()[0]!.content).toBe(`look\n${S}/uploads/media/file-1\n${S}/uploads/media/file-2`);
    expect(server.posts()[0]!.attachments).toBeUndefined();
  });

  it("returns to the present first when the view shows older history", async () => {
    useAppStore.getState().setViewingHistory(KEY, true);
    const returnToPresent = vi.fn(() => useAppStore.getState().setViewingHistory(KEY, false));
    await sendMessage({ ...target, returnToPresent }, "", null, [picture("a")]);
    expect(returnToPresent).toHaveBeenCalledOnce();
    expect(held()).toHaveLength(1);
  });

  it("never repeats an upload that succeeded before a failed post, from the outbox or by a press", async () => {
    server.script("/messages", 503, 403);
    expect(await sendMessage(target, "pic", null, [picture("a")])).toBe("HTTP 503");
    const stored = JSON.parse(cache.outbox(ME)[0]!.payload_json);
    expect(stored.attachments).toBeUndefined();
    expect(stored.content).toBe(`pic\n${S}/uploads/media/file-1`);

    await flushOutbox(target.sender, S); // 403: dropped for good
    expect(cache.outbox(ME)).toEqual([]);
    expect(await retryMessage(clock)).toBeNull();
    expect(uploads()).toHaveLength(1);
    expect(server.posts().map((p) => p.content)).toEqual(Array(3).fill(`pic\n${S}/uploads/media/file-1`));
  });

  it("keeps the URLs of the uploads that worked when another one failed", async () => {
    server.script("/upload", 200, 503);
    expect(await sendMessage(target, "", null, [picture("a"), picture("b")])).toBe("Upload failed (503)");
    const stored = JSON.parse(cache.outbox(ME)[0]!.payload_json);
    expect(stored.attachments).toEqual([
      { id: "a", name: "a.png", mimeType: "image/png", url: `${S}/uploads/media/file-1` },
      { id: "b", name: "b.png", mimeType: "image/png" },
    ]);
    await flushOutbox(target.sender, S);
    expect(uploads()).toHaveLength(3);
    expect(server.posts()[0]!.content).toBe(`${S}/uploads/media/file-1\n${S}/uploads/media/file-2`);
  });

  it.each([
    [{ status: 413, error: "File too large" }, "File too large", true],
    [413, "Upload failed (413)", true],
    [429, "Upload failed (429)", false],
  ])("an upload answered %j fails with %s (permanent %s)", async (answer, text, permanent) => {
    server.script("/upload", answer);
    expect(await sendMessage(target, "", null, [picture("a")])).toBe(text);
    expect(cache.outbox(ME)).toHaveLength(permanent ? 0 : 1);
  });

  it("gives up on an upload after 300 s and keeps the entry", async () => {
    vi.useFakeTimers();
    server.script("/upload", "stall");
    const sent = sendMessage(target, "", null, [picture("a")]);
    await until(() => uploads().length === 1);
    await vi.advanceTimersByTimeAsync(300_000 - 1);
    expect(held()[0]!.status).toBe("pending");
    await vi.advanceTimersByTimeAsync(1);
    expect(await sent).toBe("Request timed out");
    expect(cache.outbox(ME)).toHaveLength(1);
  });

  it("fails for good when the file is gone after a restart", async () => {
    server.script("/upload", "network");
    await sendMessage(target, "", null, [picture("a")]);
    clearHeldFiles(); // what a reload leaves
    await flushOutbox(target.sender, S);
    expect(cache.outbox(ME)).toEqual([]);
    expect(held()[0]!.status).toBe("failed");
    expect(await retryMessage(clock)).toBe(ATTACHMENT_GONE);
  });

  it("reads a file that is not held in memory from its address", async () => {
    const readLocalFile = vi.fn(async () => new Blob(["x"], { type: "image/png" }));
    setSendDeps({ readLocalFile });
    const { file: _file, ...fromDisk } = picture("a");
    expect(await sendMessage(target, "", null, [fromDisk])).toBeNull();
    expect(readLocalFile).toHaveBeenCalledWith("blob:a");
  });
});

describe("without the desktop host", () => {
  it("tries once, keeps nothing queued, and can still be retried by a press", async () => {
    const nothing = {
      loadCachedMessages: async () => [],
      saveCachedMessages: async () => {},
      replaceCachedMessage: async () => {},
      patchCachedMessage: async () => {},
      clearChannelCache: async () => {},
      putOutboxEntry: async () => {},
      listOutbox: async () => [],
      deleteOutboxEntry: async () => {},
      bumpOutboxAttempt: async () => {},
    };
    setSendDeps({ local: nothing, outbox: false });
    server.script("/messages", 503);
    expect(await sendMessage(target, "hi", null)).toBe("HTTP 503");
    await flushOutbox(target.sender, S);
    expect(server.posts()).toHaveLength(1);
    expect(await retryMessage(clock)).toBeNull();
    expect(held()[0]!.status).toBeUndefined();
  });
});
