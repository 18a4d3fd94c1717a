import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import type { CacheableMessage } from "../../core/localStore";
import { createLiveEventHandler, TYPING_MS } from "./liveEvents";
import { viewOf } from "./channelViewStore";
import { cacheFile, CHANNEL, held, ids, KEY, ME, msg, OTHER, pending, resetStores, SERVER, type CacheFile } from "./testing/fixtures";

let file: CacheFile;
beforeEach(() => {
  resetStores();
  file = cacheFile();
});
afterEach(() => {
  file.close();
  vi.useRealTimers();
});

const TEMP = 1_735_689_600_000;

async function setup(initial = [msg(1), pending(TEMP, "hi ")]) {
  const store = file.open();
  useAppStore.getState().setChannelMessages(KEY, initial);
  await store.saveCachedMessages(ME, SERVER, CHANNEL, initial as unknown as CacheableMessage[]);
  const onMention = vi.fn();
  const live = createLiveEventHandler({ identity: ME, username: "me", serverUrl: SERVER, channelId: CHANNEL, localStore: store, onMention, now: () => Date.UTC(2025, 5, 1) });
  const rows = async () => store.loadCachedMessages(ME, SERVER, CHANNEL);
  return { live, onMention, rows };
}

const frame = (fields: Record<string, unknown>) => ({ type: "NEW_MESSAGE", channelId: CHANNEL, content: "hi", senderName: "Me", timestamp: msg(2).timestamp, ...fields });

describe("NEW_MESSAGE", () => {
  test.each([
    ["our key confirms the pending copy in place", { id: 2, senderId: ME, tempId: TEMP }, [1, 2]],
    ["another key never replaces our copy, even with our temporary id", { id: 2, senderId: OTHER, tempId: TEMP }, [1, TEMP, 2]],
    ["a message already held is not appended twice", { id: 1, senderId: OTHER }, [1, TEMP]],
    ["a new message is appended", { id: 3, senderId: OTHER }, [1, TEMP, 3]],
    ["another channel is ignored", { id: 3, senderId: OTHER, channelId: "8" }, [1, TEMP]],
  ])("%s", async (_name, fields, expected) => {
    const { live, rows } = await setup();
    live.handle(frame(fields));
    expect(ids()).toEqual(expected);
    await vi.waitFor(async () => expect((await rows()).map((m) => m.id).sort((a, b) => a - b)).toEqual([...expected].sort((a, b) => a - b)));
  });

  test("takes its type from messageType and drops the envelope fields", async () => {
    const { live } = await setup();
    live.handle(frame({ id: 3, senderId: OTHER, messageType: "gif", tempId: 5 }));
    expect(held().at(-1)).toEqual(expect.objectContaining({ id: 3, type: "gif" }));
    expect(held().at(-1)).not.toHaveProperty("tempId");
    live.handle(frame({ id: 4, senderId: OTHER }));
    expect(held().at(-1)!.type).toBe("text");
  });

  test("while viewing history only the count of new messages rises", async () => {
    const { live } = await setup();
    useAppStore.getState().setViewingHistory(KEY, true);
    live.handle(frame({ id: 3, senderId: OTHER }));
    live.handle(frame({ id: 4, senderId: OTHER }));
    expect(ids()).toEqual([1, TEMP]);
    expect(useAppStore.getState().messageCache[KEY]!.newMessagesWhileAway).toBe(2);
  });

  test("a mention of our key raises the notification; our own message does not", async () => {
    const { live, onMention } = await setup();
    live.handle(frame({ id: 3, senderId: OTHER, senderName: "Ann", content: `hey @${ME}` }));
    expect(onMention).toHaveBeenCalledWith("Ann mentioned you", `hey @${ME}`, expect.objectContaining({ id: 3 }));
    live.handle(frame({ id: 4, senderId: ME, content: `note to @${ME}` }));
    expect(onMention).toHaveBeenCalledTimes(1);
  });
});

describe("changes to held messages", () => {
  test("reactions, edits and deletions reach the store and the cache", async () => {
    const { live, rows } = await setup([msg(1), msg(2)]);
    live.handle({ type: "REACTION_UPDATED", channelId: CHANNEL, messageId: 1, emoji: "👍", userPublicKey: OTHER, action: "add" });
    live.handle({ type: "REACTION_UPDATED", channelId: CHANNEL, messageId: 1, emoji: "👍", userPublicKey: ME, action: "add" });
    live.handle({ type: "REACTION_UPDATED", channelId: CHANNEL, messageId: 1, emoji: "👍", userPublicKey: OTHER, action: "remove" });
    live.handle({ type: "MESSAGE_EDITED", channelId: CHANNEL, id: 2, content: "new text", editedAt: "2025-06-01T00:00:00.000Z" });
    live.handle({ type: "MESSAGE_DELETED", id: 1 });
    expect(held()[0]).toEqual(expect.objectContaining({ reactions: [{ emoji: "👍", count: 1, users: [ME] }], deletedAt: "2025-06-01T00:00:00.000Z" }));
    expect(held()[1]).toEqual(expect.objectContaining({ content: "new text", editedAt: "2025-06-01T00:00:00.000Z" }));
    await vi.waitFor(async () => {
      const [first, second] = await rows();
      expect(first).toEqual(expect.objectContaining({ reactions: [{ emoji: "👍", count: 1, users: [ME] }], deletedAt: "2025-06-01T00:00:00.000Z" }));
      expect(second).toEqual(expect.objectContaining({ content: "new text", editedAt: "2025-06-01T00:00:00.000Z" }));
    });
  });

  test("a deletion for another channel is ignored", async () => {
    const { live } = await setup([msg(1)]);
    live.handle({ type: "MESSAGE_DELETED", channelId: "8", id: 1 });
    expect(held()[0]!.deletedAt).toBeUndefined();
  });
});

describe("TYPING", () => {
  test("two TYPING 2 s apart keep the line for 4.5 s; our own name is never shown", async () => {
    vi.useFakeTimers();
    const { live } = await setup();
    live.handle({ type: "TYPING", channelId: CHANNEL, username: "me" });
    expect(viewOf(KEY).typingName).toBeNull();
    live.handle({ type: "TYPING", channelId: CHANNEL, username: "ann" });
    vi.advanceTimersByTime(2_000);
    live.handle({ type: "TYPING", channelId: CHANNEL, username: "ann" });
    vi.advanceTimersByTime(TYPING_MS - 1);
    expect(viewOf(KEY).typingName).toBe("ann");
    vi.advanceTimersByTime(1);
    expect(viewOf(KEY).typingName).toBeNull();
  });

  test("the typist's message ends the line at once; another sender's leaves it", async () => {
    vi.useFakeTimers();
    const { live } = await setup();
    live.handle({ type: "TYPING", channelId: CHANNEL, username: "ann" });
    live.handle({ type: "NEW_MESSAGE", ...msg(7, { senderId: "B".repeat(43), senderName: "bob" }), channelId: CHANNEL });
    expect(viewOf(KEY).typingName).toBe("ann");
    live.handle({ type: "NEW_MESSAGE", ...msg(8, { senderId: OTHER, senderName: "ann" }), channelId: CHANNEL });
    expect(viewOf(KEY).typingName).toBeNull();
  });
});
