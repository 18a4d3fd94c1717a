import { beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore, type DmEntry, type Friend } from "../../core/store/appStore";

const relay = vi.hoisted(() => ({ fetchDmHistory: vi.fn(), markReadQuietly: vi.fn() }));
vi.mock("./relayApi", async (original) => ({ ...(await original<typeof import("./relayApi")>()), ...relay }));
// Envelopes here are the plaintext URI-encoded; opening decodes them.
vi.mock("../../identity", () => ({ decryptDm: async (_k: unknown, _from: string, envelope: string) => decodeURIComponent(envelope) }));
vi.mock("../friends/friendsApi", () => ({ fetchFriends: vi.fn() }));

import { encodeDmPayload } from "./format";
import { loadOlderHistory, openConversation } from "./dmHistory";

const friend: Friend = {
  publicKey: "fk",
  username: "fay",
  pfp: "",
  encryptionPublicKey: "Ym94",
  relayServerUrl: "https://relay",
  since: "",
  safetyNumberVerified: false,
  crossServerKeyMismatch: false,
};
const context = { myKey: "me" };
let nextId = 10_000;
const relayEntry = (content: string, minute: number) => ({
  id: nextId--,
  senderId: "fk",
  recipientId: "me",
  timestamp: new Date(Date.UTC(2024, 0, 1, 0, 0) + minute * 60_000).toISOString(),
  signature: "s",
  content: encodeURIComponent(content),
});
const reactions = (count: number, startMinute: number) =>
  Array.from({ length: count }, (_, i) => relayEntry(encodeDmPayload({ t: "react", ref: "a".repeat(32), e: "👍", on: i % 2 === 0, at: i }, "fk"), startMinute + i));
const held = (): DmEntry[] => useAppStore.getState().dmCache.fk?.messages ?? [];

beforeEach(() => {
  vi.clearAllMocks();
  useAppStore.getState().setFriends([friend]);
  useAppStore.setState({ dmCache: {} });
});

describe("history", () => {
  test("opening loads the newest page, marks read, and tells whether more may exist", async () => {
    useAppStore.getState().setDmUnreadCount("fk", 4);
    relay.fetchDmHistory.mockResolvedValueOnce([relayEntry(encodeDmPayload({ t: "msg", body: "hi" }, "fk"), 0)]);
    expect(await openConversation("fk", context)).toBe(false);
    expect(relay.fetchDmHistory).toHaveBeenCalledWith("https://relay", "me", "fk");
    expect(relay.markReadQuietly).toHaveBeenCalledWith("https://relay", "fk");
    expect(useAppStore.getState().dmUnread.fk).toBe(0);
    expect(held()).toHaveLength(1);
  });

  test("paging over ten pages of reactions stops after the tenth with more still possible", async () => {
    useAppStore.getState().setDirectMessages("fk", [
      { id: 20_000, senderId: "fk", recipientId: "me", content: "newest", timestamp: "2025-01-01T00:00:00Z", signature: "" },
    ]);
    relay.fetchDmHistory.mockImplementation(async () => reactions(50, 0));
    expect(await loadOlderHistory("fk", context, () => true)).toBe(true);
    expect(relay.fetchDmHistory).toHaveBeenCalledTimes(10);
    expect(held()).toHaveLength(501);
    expect(held().at(-1)!.id).toBe(20_000);
  });

  test("a page holding a message ends paging; a short page ends the history", async () => {
    useAppStore.getState().setDirectMessages("fk", [
      { id: 20_000, senderId: "fk", recipientId: "me", content: "newest", timestamp: "2025-01-01T00:00:00Z", signature: "" },
    ]);
    const withMessage = [...reactions(49, 10), relayEntry(encodeDmPayload({ t: "msg", body: "old" }, "fk"), 100)];
    relay.fetchDmHistory.mockResolvedValueOnce(withMessage);
    expect(await loadOlderHistory("fk", context, () => true)).toBe(true);
    expect(relay.fetchDmHistory).toHaveBeenCalledTimes(1);
    relay.fetchDmHistory.mockResolvedValueOnce(reactions(3, 0));
    expect(await loadOlderHistory("fk", context, () => true)).toBe(false);
  });

  test("a result is dropped when the oldest entry changed while paging", async () => {
    useAppStore.getState().setDirectMessages("fk", [
      { id: 20_000, senderId: "fk", recipientId: "me", content: "newest", timestamp: "2025-01-01T00:00:00Z", signature: "" },
    ]);
    relay.fetchDmHistory.mockImplementationOnce(async () => {
      useAppStore.getState().setDirectMessages("fk", []);
      return reactions(2, 0);
    });
    await loadOlderHistory("fk", context, () => true);
    expect(held()).toEqual([]);
  });
});

describe("box key and cache", () => {
  test("a friend without a box key gets the one the relay lists", async () => {
    const { fetchFriends } = await import("../friends/friendsApi");
    vi.mocked(fetchFriends).mockResolvedValue([{ publicKey: "fk", username: "fay", pfp: "", encryptionPublicKey: "bmV3", since: "" }]);
    useAppStore.getState().setFriends([{ ...friend, encryptionPublicKey: "" }]);
    const { fetchMissingBoxKey } = await import("./dmHistory");
    await fetchMissingBoxKey("fk");
    expect(useAppStore.getState().friends[0]!.encryptionPublicKey).toBe("bmV3");
  });

  test("cached entries merge into a conversation that only holds live ones, the held entry winning", async () => {
    const { writeCache } = await import("../../core/cache/kvCache");
    const { setCacheIdentity } = await import("../../core/cache/identityScope");
    const { applyCachedHistory } = await import("./dmHistory");
    const entry = (id: number, content: string, minute: number): DmEntry => ({
      id,
      senderId: "fk",
      recipientId: "me",
      content,
      timestamp: new Date(Date.UTC(2024, 0, 1) + minute * 60_000).toISOString(),
      signature: "",
    });
    setCacheIdentity("me");
    useAppStore.getState().appendDirectMessage("fk", entry(2, "live two", 2));
    useAppStore.getState().appendDirectMessage("fk", entry(3, "live three", 3));
    writeCache("dm-history:me:fk", JSON.stringify([entry(1, "cached one", 1), entry(2, "cached two", 2)]));
    expect(useAppStore.getState().dmCache.fk!.lastFetched).toBe(0);
    await applyCachedHistory("fk");
    expect(held().map((e) => e.content)).toEqual(["cached one", "live two", "live three"]);
  });
});
