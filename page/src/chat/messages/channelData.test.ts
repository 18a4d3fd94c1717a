import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import type { CacheableMessage } from "../../core/localStore";
import { createChannelController, HIGHLIGHT_MS, OPEN_AT_WAIT_MS, type ChannelDeps } from "./channelData";
import { viewOf } from "./channelViewStore";
import {
  cacheFile, CHANNEL, fakeServer, held, ids, KEY, ME, msg, pending, range, resetStores, SERVER, type CacheFile,
} from "./testing/fixtures";

let file: CacheFile;
beforeEach(() => {
  resetStores();
  file = cacheFile();
});
afterEach(() => {
  file.close();
  vi.useRealTimers();
});

function controller(server: ReturnType<typeof fakeServer>, extra: Partial<ChannelDeps> = {}) {
  const localStore = extra.localStore ?? file.open();
  return {
    localStore,
    channel: createChannelController({
      identity: ME, serverUrl: SERVER, channelId: CHANNEL, fetchHistory: server.fetchHistory, localStore, ...extra,
    }),
  };
}
const cachedIds = async (store = file.open()) => (await store.loadCachedMessages(ME, SERVER, CHANNEL)).map((m) => m.id);
const asRows = (list: unknown[]) => list as CacheableMessage[];

describe("opening a channel", () => {
  test("cached rows are shown before the server answers", async () => {
    const store = file.open();
    await store.saveCachedMessages(ME, SERVER, CHANNEL, asRows(range(1, 3)));
    let answer!: () => void;
    const server = fakeServer(range(1, 5));
    const slow = { ...server, fetchHistory: (...args: Parameters<typeof server.fetchHistory>) =>
      new Promise<Awaited<ReturnType<typeof server.fetchHistory>>>((resolve) => { answer = () => resolve(server.fetchHistory(...args)); }) };
    const { channel } = controller(slow as typeof server, { localStore: store });
    const opened = channel.open();
    await vi.waitFor(() => expect(ids()).toEqual([1, 2, 3]));
    expect(held()[0]!.roomId).toBe(CHANNEL);
    expect(viewOf(KEY).loading).toBe(false);
    expect(viewOf(KEY).initialLoadDone).toBe(false);
    answer();
    await opened;
    expect(ids()).toEqual([1, 2, 3, 4, 5]);
    expect(viewOf(KEY).initialLoadDone).toBe(true);
    expect(await cachedIds()).toEqual([1, 2, 3, 4, 5]);
  });

  test("an empty store waits for the server, and a failed answer leaves the list empty", async () => {
    const server = fakeServer(range(1, 3));
    server.state.fail = true;
    const { channel } = controller(server);
    await channel.open();
    expect(ids()).toEqual([]);
    expect(viewOf(KEY).loading).toBe(false);
    server.state.fail = false;
    await channel.refresh();
    expect(ids()).toEqual([1, 2, 3]);
  });

  test("a stretch the server no longer returns is replaced, keeping the unsent messages across a restart", async () => {
    const store = file.open();
    const unsent = [pending(9_000_001, "queued"), pending(9_000_002, "refused", { status: "failed" })];
    await store.saveCachedMessages(ME, SERVER, CHANNEL, asRows([...range(1, 3), ...unsent]));
    await store.putOutboxEntry(ME, { localId: 9_000_001, serverUrl: SERVER, channelId: CHANNEL, actionType: "send_message", payload: {}, createdAt: "t" });
    const { channel } = controller(fakeServer(range(500, 520)), { localStore: store });
    await channel.open();
    expect(ids()).toEqual([...range(500, 520).map((m) => m.id), 9_000_001, 9_000_002]);
    // A restart: a fresh page run reads the same file.
    resetStores();
    const after = await file.open().loadCachedMessages(ME, SERVER, CHANNEL);
    expect(after.filter((m) => m.status).map((m) => [m.id, m.status])).toEqual([[9_000_001, "pending"], [9_000_002, "failed"]]);
    expect(after).toHaveLength(23);
  });
});

describe("stale pending messages", () => {
  const outboxEntry = (localId: number) => ({ localId, serverUrl: SERVER, channelId: CHANNEL, actionType: "send_message", payload: {}, createdAt: "t" });

  test.each([
    ["queued in the outbox stays pending", { queued: true, sending: false }, "pending"],
    ["being sent right now stays pending", { queued: false, sending: true }, "pending"],
    ["neither becomes failed", { queued: false, sending: false }, "failed"],
  ])("%s", async (_name, { queued, sending }, expected) => {
    const store = file.open();
    const p = pending(9_000_001, "lost");
    await store.saveCachedMessages(ME, SERVER, CHANNEL, asRows([...range(1, 2), p]));
    if (queued) await store.putOutboxEntry(ME, outboxEntry(p.id));
    const { channel } = controller(fakeServer(range(1, 2)), { localStore: store, isSending: (id) => sending && id === p.id });
    await channel.open();
    expect(held().find((m) => m.id === p.id)?.status).toBe(expected);
    expect((await cachedIds(store)).includes(p.id)).toBe(true);
    const row = (await store.loadCachedMessages(ME, SERVER, CHANNEL)).find((m) => m.id === p.id);
    expect(row?.status).toBe(expected);
  });

  test("a confirmed copy drops the pending one and takes its row", async () => {
    const store = file.open();
    const p = pending(9_000_001, "hello ", { timestamp: msg(3).timestamp });
    const confirmed = msg(3, { senderId: ME, content: "hello" });
    await store.saveCachedMessages(ME, SERVER, CHANNEL, asRows([msg(1), msg(2), confirmed, p]));
    const { channel } = controller(fakeServer([msg(1), msg(2), confirmed]), { localStore: store });
    await channel.open();
    expect(ids()).toEqual([1, 2, 3]);
    expect(await cachedIds(store)).toEqual([1, 2, 3]);
  });
});

describe("paging", () => {
  test("older pages of 100 go before the held ones until the history ends", async () => {
    const server = fakeServer(range(1, 250));
    const { channel } = controller(server);
    await channel.open();
    expect(ids()).toEqual(range(151, 250).map((m) => m.id));
    await channel.fetchOlderMessages();
    expect(server.state.queries.at(-1)).toEqual({ before: msg(151).timestamp });
    expect(held()).toHaveLength(200);
    await channel.fetchOlderMessages();
    expect(ids()[0]).toBe(1);
    expect(viewOf(KEY).hasMoreHistory).toBe(true);
    await channel.fetchOlderMessages();
    expect(viewOf(KEY).hasMoreHistory).toBe(false);
    const asked = server.state.queries.length;
    await channel.fetchOlderMessages();
    expect(server.state.queries).toHaveLength(asked);
    expect(await cachedIds()).toHaveLength(250);
  });

  test("a failed older page leaves more history available; one request at a time", async () => {
    const server = fakeServer(range(1, 150));
    const { channel } = controller(server);
    await channel.open();
    server.state.fail = true;
    await Promise.all([channel.fetchOlderMessages(), channel.fetchOlderMessages()]);
    expect(server.state.queries.filter((q) => "before" in q)).toHaveLength(1);
    expect(viewOf(KEY).hasMoreHistory).toBe(true);
    expect(held()).toHaveLength(100);
  });

  test("around a message: viewing history, rows cleared but unsent kept; newer pages lead back to the present", async () => {
    const server = fakeServer(range(1, 400));
    const { channel, localStore } = controller(server);
    await channel.open();
    const p = pending(9_000_001, "not yet");
    useAppStore.getState().appendMessage(KEY, p);
    await localStore.saveCachedMessages(ME, SERVER, CHANNEL, asRows([p]));
    expect(await channel.openAround(120)).toBe(true);
    expect(server.state.queries.at(-1)).toEqual({ around: 120 });
    expect(useAppStore.getState().messageCache[KEY]!.viewingHistory).toBe(true);
    expect(ids()).toEqual(range(70, 169).map((m) => m.id));
    expect(await cachedIds()).toEqual([p.id]);

    await channel.fetchNewerMessages();
    expect(server.state.queries.at(-1)).toEqual({ since: msg(169).timestamp });
    expect(ids().at(-1)).toBe(269);
    expect(useAppStore.getState().messageCache[KEY]!.viewingHistory).toBe(true);

    await channel.fetchNewerMessages();
    await channel.fetchNewerMessages();
    expect(useAppStore.getState().messageCache[KEY]!.viewingHistory).toBe(false);
    expect(ids()).toEqual([...range(301, 400).map((m) => m.id), p.id]);
    expect(await cachedIds()).toEqual([...range(301, 400).map((m) => m.id), p.id]);
  });

  test("an around request that fails or is empty does not open history", async () => {
    const server = fakeServer(range(1, 10));
    const { channel } = controller(server);
    await channel.open();
    expect(await channel.openAround(999)).toBe(false);
    expect(useAppStore.getState().messageCache[KEY]!.viewingHistory).toBe(false);
    expect(ids()).toEqual(range(1, 10).map((m) => m.id));
  });
});

describe("jumps", () => {
  test("jumpToMessage pages back up to three times, then opens around the message", async () => {
    const server = fakeServer(range(1, 1000));
    const { channel } = controller(server);
    await channel.open();
    expect(await channel.jumpToMessage(750)).toBe(true);
    expect(server.state.queries.filter((q) => "before" in q)).toHaveLength(2);
    expect(useAppStore.getState().messageCache[KEY]!.viewingHistory).toBe(false);
    expect(await channel.jumpToMessage(20)).toBe(true);
    expect(server.state.queries.filter((q) => "before" in q)).toHaveLength(5);
    expect(server.state.queries.at(-1)).toEqual({ around: 20 });
    expect(viewOf(KEY).scrollTarget).toBe(20);
  });

  test("the highlight lasts 1.5 s", async () => {
    vi.useFakeTimers();
    const { channel } = controller(fakeServer(range(1, 10)));
    await channel.open();
    await channel.jumpToMessage(5);
    expect(viewOf(KEY).highlightId).toBe(5);
    vi.advanceTimersByTime(HIGHLIGHT_MS - 1);
    expect(viewOf(KEY).highlightId).toBe(5);
    vi.advanceTimersByTime(1);
    expect(viewOf(KEY).highlightId).toBeNull();
    expect(viewOf(KEY).scrollTarget).toBe(5);
  });

  test("openAtMessage waits for the initial load, at most 8 s", async () => {
    vi.useFakeTimers();
    const server = fakeServer(range(1, 10));
    const { channel } = controller(server);
    let resolved: boolean | null = null;
    void channel.openAtMessage(5).then((ok) => (resolved = ok));
    await vi.advanceTimersByTimeAsync(OPEN_AT_WAIT_MS - 1);
    expect(resolved).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    await vi.waitFor(() => expect(resolved).toBe(true));
  });

  test("openAtMessage of a message newer than any held refreshes; an older unknown one opens around it", async () => {
    const server = fakeServer(range(1, 300));
    const { channel } = controller(server);
    await channel.open();
    server.state.messages = range(1, 305);
    expect(await channel.openAtMessage(303)).toBe(true);
    expect(server.state.queries.at(-1)).toEqual({ latest: true });
    expect(await channel.openAtMessage(50)).toBe(true);
    expect(server.state.queries.at(-1)).toEqual({ around: 50 });
    expect(await channel.openAtMessage(9999)).toBe(false);
    expect(viewOf(KEY).scrollTarget).toBeNull();
  });
});
