import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ChatMessage, DmEntry, Friend, Member } from "./types";

// A store of a page run whose signed-in identity is "me".
async function freshStore(identity: string | null = "me") {
  vi.resetModules();
  const module = await import("./appStore");
  (await import("../cache/identityScope")).setCacheIdentity(identity);
  return module;
}

const msg = (id: number, extra: Partial<ChatMessage> = {}): ChatMessage => ({
  id,
  content: `m${id}`,
  senderId: "s",
  timestamp: "t",
  ...extra,
});

const member = (publicKey: string, extra: Partial<Member> = {}): Member => ({ publicKey, username: publicKey, ...extra });

const friend = (publicKey: string, extra: Partial<Friend> = {}): Friend => ({
  publicKey,
  username: publicKey,
  pfp: "",
  encryptionPublicKey: "box-1",
  relayServerUrl: "https://r",
  since: "2024-01-01T00:00:00.000Z",
  safetyNumberVerified: false,
  crossServerKeyMismatch: false,
  ...extra,
});

const dm = (id: number, extra: Partial<DmEntry> = {}): DmEntry => ({
  id,
  senderId: "a",
  recipientId: "b",
  content: `c${id}`,
  timestamp: "t",
  signature: "sig",
  ...extra,
});

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
});
afterEach(() => vi.useRealTimers());

describe("first frame", () => {
  it("starts with the cached preferences", async () => {
    localStorage.setItem("active-server-url", "https://s.example");
    localStorage.setItem("voice-mic-enabled", "false");
    localStorage.setItem("voice-deafened", "true");
    localStorage.setItem("app-font", "outfit");
    localStorage.setItem("send-on-enter", "true");
    localStorage.setItem("haptics-enabled", "false");
    localStorage.setItem("motion-preference", "snappy");
    localStorage.setItem("key-bindings", JSON.stringify({ "voice:toggleMute": null }));
    localStorage.setItem("friends-cache:me", JSON.stringify([friend("f1")]));
    const { useAppStore } = await freshStore();
    const s = useAppStore.getState();
    expect(s.activeServerUrl).toBe("https://s.example");
    expect([s.micEnabled, s.deafened, s.sendOnEnter, s.hapticsEnabled]).toEqual([false, true, true, false]);
    expect(s.appFont).toBe("outfit");
    expect(s.motionPreference).toBe("snappy");
    expect(s.keyBindings["voice:toggleMute"]).toBeNull();
    expect(s.keyBindings["voice:toggleDeafen"]).toEqual({ ctrl: true, alt: false, shift: true, key: "k" });
    expect(s.friends.map((f) => f.publicKey)).toEqual(["f1"]);
  });

  it("falls back when cached values are corrupt", async () => {
    localStorage.setItem("key-bindings", "{bad");
    localStorage.setItem("collapsed-group-ids", "nope");
    localStorage.setItem("friends-cache:me", "{}");
    const { useAppStore } = await freshStore();
    const s = useAppStore.getState();
    expect(s.keyBindings["channel:prev"]).toEqual({ ctrl: false, alt: true, shift: false, key: "ArrowUp" });
    expect(s.collapsedGroupIds).toEqual({});
    expect(s.friends).toEqual([]);
    expect(s.activeServerUrl).toBeNull();
  });
});

describe("persisting actions", () => {
  it("writes the text forms and round-trips through a new store", async () => {
    const first = (await freshStore()).useAppStore.getState();
    first.setActiveServerUrl(null);
    expect(localStorage.getItem("active-server-url")).toBe("");
    first.setActiveServer({ url: "https://b.example" });
    first.setMicEnabled(false);
    first.setDeafened(true);
    first.setAppFont("quicksand");
    first.setSendOnEnter(true);
    first.setHapticsEnabled(false);
    first.setMotionPreference("snappy");
    first.toggleGroupCollapsed("https://b.example", "g1");
    first.toggleGroupCollapsed("https://b.example", "g2");
    first.toggleGroupCollapsed("https://b.example", "g1");
    first.setCustomEmojis("https://b.example", 3, [{ id: "e", name: "wave", url: "/e.png" }]);
    first.addFriend(friend("f"));
    expect(localStorage.getItem("voice-mic-enabled")).toBe("false");
    expect(localStorage.getItem("voice-deafened")).toBe("true");

    const second = (await freshStore()).useAppStore.getState();
    expect(second.activeServerUrl).toBe("https://b.example");
    expect([second.micEnabled, second.deafened, second.sendOnEnter, second.hapticsEnabled]).toEqual([
      false,
      true,
      true,
      false,
    ]);
    expect(second.appFont).toBe("quicksand");
    expect(second.motionPreference).toBe("snappy");
    expect(second.collapsedGroupIds).toEqual({ "https://b.example": ["g2"] });
    expect(second.customEmojis["https://b.example"]!.version).toBe(3);
    expect(second.friends.map((f) => f.publicKey)).toEqual(["f"]);
  });
});

describe("actions that change nothing keep identity", () => {
  it.each([
    ["setMembers with the same list", (s: any, m: Member[]) => s.setMembers("srv", m)],
    ["appendMember of a listed key", (s: any) => s.appendMember("srv", member("a"))],
    ["removeMember of an absent key", (s: any) => s.removeMember("srv", "zz")],
    ["setMemberNickname to the same value", (s: any) => s.setMemberNickname("srv", "a", "nick")],
    ["patchMemberProfile with the same name", (s: any) => s.patchMemberProfile("srv", "a", { username: "a" })],
    ["patchMemberModeration with same flags", (s: any) => s.patchMemberModeration("srv", "a", { chatBanned: false })],
    ["setJoinRequestCount equal", (s: any) => s.setJoinRequestCount("srv", 2)],
    ["setMobilePresence matching", (s: any) => s.setMobilePresence("a", false)],
    ["setVoiceMuteState equal", (s: any) => s.setVoiceMuteState("srv", "c", true, false)],
    ["setVoiceParticipants same set", (s: any) => s.setVoiceParticipants("srv", "c", ["b", "a"])],
    ["markChannelRead of a read channel", (s: any) => s.markChannelRead("srv", "c")],
    ["incrementNewMessagesWhileAway without entry", (s: any) => s.incrementNewMessagesWhileAway("nope::x")],
    ["updateMessage of an absent id", (s: any) => s.updateMessage("srv::c", 99, msg(99))],
    ["patchMessage with the same fields", (s: any) => s.patchMessage("srv::c", 1, { content: "m1" })],
    ["reaction removed by a non-reactor", (s: any) => s.updateMessageReaction("srv::c", 1, "👍", "zz", "remove")],
    ["reaction added twice by one user", (s: any) => s.updateMessageReaction("srv::c", 1, "👍", "u1", "add")],
    ["removeFriend of a stranger", (s: any) => s.removeFriend("nobody")],
    ["removeIncomingFriendRequest absent", (s: any) => s.removeIncomingFriendRequest("srv", "r9")],
    ["replaceDirectMessage without conversation", (s: any) => s.replaceDirectMessage("ghost", 1, dm(2))],
    ["appendDirectMessage of a known id", (s: any) => s.appendDirectMessage("f", dm(1))],
    ["markDmRead at zero", (s: any) => s.markDmRead("f")],
    ["dropChannelState of an unknown channel", (s: any) => s.dropChannelState("srv", "zz")],
    ["setActiveDmFriendPublicKey same", (s: any) => s.setActiveDmFriendPublicKey(null)],
  ])("%s", async (_name, act) => {
    const { useAppStore } = await freshStore();
    const s = useAppStore.getState();
    const members = [member("a", { nickname: "nick", chatBanned: false })];
    s.setMembers("srv", members);
    s.setJoinRequestCount("srv", 2);
    s.setVoiceMuteState("srv", "c", true, false);
    s.setVoiceParticipants("srv", "c", ["a", "b"]);
    s.markChannelRead("srv", "c");
    s.setChannelMessages("srv::c", [msg(1, { reactions: [{ emoji: "👍", count: 1, users: ["u1"] }] })]);
    s.setDirectMessages("f", [dm(1)]);
    const before = useAppStore.getState();
    const listener = vi.fn();
    const unsubscribe = useAppStore.subscribe(listener);
    act(before, members);
    unsubscribe();
    expect(useAppStore.getState()).toBe(before);
    expect(listener).not.toHaveBeenCalled();
  });
});

describe("message cache", () => {
  it("keeps history flags across loads and resets the away count when leaving history", async () => {
    const s = (await freshStore()).useAppStore;
    const key = "srv::c";
    s.getState().initChannel(key);
    expect(s.getState().messageCache[key]!.lastFetched).toBe(0);
    s.getState().setViewingHistory(key, true);
    s.getState().incrementNewMessagesWhileAway(key);
    s.getState().incrementNewMessagesWhileAway(key);
    vi.setSystemTime(2_000_000);
    s.getState().setChannelMessages(key, [msg(1)]);
    expect(s.getState().messageCache[key]).toMatchObject({ lastFetched: 2_000_000, viewingHistory: true, newMessagesWhileAway: 2 });
    s.getState().setViewingHistory(key, false);
    expect(s.getState().messageCache[key]!.newMessagesWhileAway).toBe(0);
  });

  it("moves a message sent with local attachments to the end when it is confirmed", async () => {
    const s = (await freshStore()).useAppStore;
    const key = "srv::c";
    const pending = msg(500, { status: "pending", localAttachments: [{ uri: "blob:x", kind: "image" }] });
    s.getState().setChannelMessages(key, [msg(1), pending, msg(2), msg(42)]);
    s.getState().updateMessage(key, 500, msg(42, { content: "final" }));
    expect(s.getState().messageCache[key]!.messages.map((m) => m.id)).toEqual([1, 2, 42]);
    expect(s.getState().messageCache[key]!.messages[2]!.content).toBe("final");
    s.getState().updateMessage(key, 1, msg(1, { content: "edited" }));
    expect(s.getState().messageCache[key]!.messages[0]!.content).toBe("edited");
  });

  it("counts reactions once per user and drops emptied ones", async () => {
    const s = (await freshStore()).useAppStore;
    const key = "srv::c";
    s.getState().setChannelMessages(key, [msg(1)]);
    const react = (user: string, action: "add" | "remove") => s.getState().updateMessageReaction(key, 1, "🎉", user, action);
    react("u1", "add");
    react("u1", "add");
    react("u2", "add");
    expect(s.getState().messageCache[key]!.messages[0]!.reactions).toEqual([{ emoji: "🎉", count: 2, users: ["u1", "u2"] }]);
    react("u1", "remove");
    react("u2", "remove");
    expect(s.getState().messageCache[key]!.messages[0]!.reactions).toEqual([]);
  });

  it("drops a channel's messages and read state together", async () => {
    const s = (await freshStore()).useAppStore;
    s.getState().setChannelMessages("srv::c", [msg(1)]);
    s.getState().incrementUnread("srv", "c", true);
    s.getState().incrementUnread("srv", "c", false);
    expect(s.getState().readState.srv!.c).toEqual({ unread: true, mentionCount: 1 });
    s.getState().dropChannelState("srv", "c");
    expect(s.getState().messageCache["srv::c"]).toBeUndefined();
    expect(s.getState().readState.srv!.c).toBeUndefined();
  });
});

describe("members", () => {
  it("patches profile fields only, a null picture removes it", async () => {
    const s = (await freshStore()).useAppStore;
    s.getState().setMembers("srv", [member("a", { avatarUrl: "/p.png", role: "member" })]);
    s.getState().patchMemberProfile("srv", "a", { username: "Ann", avatarUrl: null, role: "owner" } as never);
    const updated = s.getState().members.srv![0]!;
    expect(updated.username).toBe("Ann");
    expect("avatarUrl" in updated).toBe(false);
    expect(updated.role).toBe("member");
    s.getState().removeMember("srv", "a");
    expect(s.getState().members.srv).toEqual([]);
  });
});

describe("presences", () => {
  it("lets a live update made during a fetch win, and ignores a fetch older than the snapshot", async () => {
    const s = (await freshStore()).useAppStore;
    s.getState().setPresences({ a: "online", b: "online", c: "online" });
    const fetchStart = Date.now() + 10;
    vi.setSystemTime(fetchStart + 5);
    s.getState().setPresence("b", "away");
    s.getState().setPresence("d", "do_not_disturb");
    s.getState().seedPresences({ a: "offline", b: "online" }, fetchStart);
    expect(s.getState().presences).toEqual({ a: "offline", b: "away", d: "do_not_disturb" });

    const snapshot = s.getState().presences;
    s.getState().seedPresences({ a: "online" }, fetchStart - 100);
    expect(s.getState().presences).toBe(snapshot);
  });
});

describe("friends and direct messages", () => {
  it("keeps a safety-number mark only while the box key stays the same", async () => {
    const s = (await freshStore()).useAppStore;
    s.getState().addFriend(friend("f", { safetyNumberVerified: true }));
    expect(s.getState().friends[0]!.safetyNumberVerified).toBe(false);
    s.getState().markFriendVerified("f");
    s.getState().addFriend(friend("g"));
    s.getState().addFriend(friend("f"));
    expect(s.getState().friends.map((f) => [f.publicKey, f.safetyNumberVerified])).toEqual([
      ["g", false],
      ["f", true],
    ]);
    s.getState().addFriend(friend("f", { encryptionPublicKey: "box-2", safetyNumberVerified: true }));
    expect(s.getState().friends.at(-1)!.safetyNumberVerified).toBe(false);
    expect(JSON.parse(localStorage.getItem("friends-cache:me")!)).toHaveLength(2);
  });

  it("keeps one identity's friends and conversations from another", async () => {
    localStorage.setItem("friends-cache", JSON.stringify([friend("left-by-an-old-version")]));
    const { useAppStore, loadCachedDirectMessages } = await freshStore("first");
    const scope = await import("../cache/identityScope");
    useAppStore.getState().addFriend(friend("f"));
    useAppStore.getState().setDirectMessages("f", [dm(1, { content: "only for first" })]);
    expect(Object.keys(localStorage).sort()).toEqual(["dm-history:first:f", "friends-cache", "friends-cache:first"]);

    scope.setCacheIdentity("second");
    expect(useAppStore.getState().friends).toEqual([]);
    expect(useAppStore.getState().dmCache).toEqual({});
    expect(await loadCachedDirectMessages("f")).toEqual([]);

    scope.setCacheIdentity("first");
    expect(useAppStore.getState().friends.map((f) => f.publicKey)).toEqual(["f"]);
    expect((await loadCachedDirectMessages("f")).map((e) => e.content)).toEqual(["only for first"]);
    // Without an identity nothing is written at all.
    scope.setCacheIdentity(null);
    useAppStore.getState().addFriend(friend("g"));
    expect(Object.keys(localStorage)).toHaveLength(3);
  });

  it("flags a known friend whose box key changes until the new key is verified", async () => {
    const s = (await freshStore()).useAppStore;
    const state = () => s.getState().friends[0]!;
    s.getState().addFriend(friend("f"));
    s.getState().addFriend(friend("f", { encryptionPublicKey: "" }));
    s.getState().addFriend(friend("f", { encryptionPublicKey: "box-1" }));
    expect(state().crossServerKeyMismatch).toBe(false); // gaining a key is no change
    s.getState().addFriend(friend("f", { encryptionPublicKey: "box-2" }));
    expect(state()).toMatchObject({ encryptionPublicKey: "box-2", crossServerKeyMismatch: true, safetyNumberVerified: false });
    // The next load agrees on the new key: the flag stays until the user verifies.
    s.getState().addFriend(friend("f", { encryptionPublicKey: "box-2" }));
    expect(state().crossServerKeyMismatch).toBe(true);
    s.getState().markFriendVerified("f");
    s.getState().addFriend(friend("f", { encryptionPublicKey: "box-2" }));
    expect(state()).toMatchObject({ crossServerKeyMismatch: false, safetyNumberVerified: true });
  });

  it("keeps local entries after a reload and never persists pending ones", async () => {
    const { useAppStore, loadCachedDirectMessages } = await freshStore();
    const s = useAppStore;
    s.getState().appendDirectMessage("f", dm(-5, { status: "pending" }));
    expect(localStorage.getItem("dm-history:me:f")).toBeNull();
    s.getState().setDirectMessages("f", [dm(1), dm(2)]);
    expect(s.getState().dmCache.f!.messages.map((e) => e.id)).toEqual([1, 2, -5]);
    expect(s.getState().dmCache.f!.lastFetched).toBe(1_000_000);
    s.getState().replaceDirectMessage("f", -5, dm(3));
    s.getState().appendDirectMessage("f", dm(-6, { status: "failed" }));
    expect(s.getState().dmCache.f!.messages.map((e) => e.id)).toEqual([1, 2, 3, -6]);
    expect((await loadCachedDirectMessages("f")).map((e) => e.id)).toEqual([1, 2, 3]);
    expect(await loadCachedDirectMessages("unknown")).toEqual([]);
  });

  it("stores only the last 50 confirmed entries, cleaned by the registered cleaner", async () => {
    const { useAppStore, setDmHistoryCleaner, loadCachedDirectMessages } = await freshStore();
    setDmHistoryCleaner((entries) => entries.map((e) => (e.id === 60 ? { ...e, content: "" } : e)));
    const entries = Array.from({ length: 60 }, (_, i) => dm(i + 1));
    useAppStore.getState().setDirectMessages("f", entries);
    const stored = await loadCachedDirectMessages("f");
    expect(stored).toHaveLength(50);
    expect(stored[0]!.id).toBe(11);
    expect(stored.at(-1)!.content).toBe("");
  });
});
