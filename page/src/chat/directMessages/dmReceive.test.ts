import { beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore, type Friend } from "../../core/store/appStore";

const crypto = vi.hoisted(() => ({ decryptDm: vi.fn() }));
vi.mock("../../identity", () => crypto);
const relay = vi.hoisted(() => ({ markReadQuietly: vi.fn(), fetchDmReadState: vi.fn() }));
vi.mock("./relayApi", async (original) => ({ ...(await original<typeof import("./relayApi")>()), ...relay }));
const notices = vi.hoisted(() => ({ playDmSound: vi.fn(), showDesktopNotification: vi.fn() }));
vi.mock("../notifications", () => notices);

import { encodeDmPayload } from "./format";
import { UNDECRYPTABLE_TEXT } from "./envelopes";
import { receiveDirectMessage, refreshDmReadState } from "./dmReceive";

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
const frame = (fields: Record<string, unknown> = {}) => ({
  type: "DIRECT_MESSAGE",
  id: 5,
  senderId: "fk",
  recipientId: "me",
  content: "ZW52",
  timestamp: "2024-01-01T00:00:00Z",
  signature: "s",
  ...fields,
});
const held = (key = "fk") => useAppStore.getState().dmCache[key]?.messages ?? [];
const message = encodeDmPayload({ t: "msg", body: "hi" }, "fk");
const reaction = encodeDmPayload({ t: "react", ref: "a".repeat(32), e: "👍", on: true, at: 1 }, "fk");

beforeEach(() => {
  vi.clearAllMocks();
  const store = useAppStore.getState();
  store.setFriends([friend]);
  store.setDmUnreadCount("fk", 0);
  store.setActiveDmFriendPublicKey(null);
  store.setActiveServerUrl("https://some-server");
  useAppStore.setState({ dmCache: {} });
  crypto.decryptDm.mockResolvedValue(message);
});

describe("receiving a direct message", () => {
  test("a message from a friend raises the count, the cue and the notification", async () => {
    await receiveDirectMessage("https://relay", frame(), context);
    expect(held()).toHaveLength(1);
    expect(held()[0]).toMatchObject({ id: 5, content: message, ref: expect.stringMatching(/^[0-9a-f]{32}$/) });
    expect(useAppStore.getState().dmUnread.fk).toBe(1);
    expect(notices.playDmSound).toHaveBeenCalledTimes(1);
    expect(notices.showDesktopNotification).toHaveBeenCalledWith({ title: "fay", body: "sent you a message", serverUrl: "https://relay" });
  });

  const ignored: [string, Record<string, unknown>][] = [
    ["from a key that is not a friend", { senderId: "stranger" }],
    ["not addressed to or from me", { recipientId: "someone-else" }],
  ];
  test.each(ignored)("a message %s changes nothing", async (_name, fields) => {
    await receiveDirectMessage("https://relay", frame(fields), context);
    expect(useAppStore.getState().dmCache).toEqual({});
    expect(useAppStore.getState().dmUnread.fk ?? 0).toBe(0);
    expect(notices.playDmSound).not.toHaveBeenCalled();
  });

  test("a reaction for another conversation raises no count and no sound", async () => {
    crypto.decryptDm.mockResolvedValue(reaction);
    await receiveDirectMessage("https://relay", frame(), context);
    expect(held()).toHaveLength(1);
    expect(useAppStore.getState().dmUnread.fk).toBe(0);
    expect(notices.playDmSound).not.toHaveBeenCalled();
    expect(relay.markReadQuietly).not.toHaveBeenCalled();
  });

  test("a message in the open conversation marks it read and raises no count", async () => {
    useAppStore.getState().setActiveServerUrl(null);
    useAppStore.getState().setActiveDmFriendPublicKey("fk");
    await receiveDirectMessage("https://relay", frame(), context);
    expect(relay.markReadQuietly).toHaveBeenCalledWith("https://relay", "fk");
    expect(useAppStore.getState().dmUnread.fk).toBe(0);
    expect(notices.showDesktopNotification).not.toHaveBeenCalled();
  });

  test("an envelope that does not open is a message without a reference", async () => {
    crypto.decryptDm.mockRejectedValue("Failed to decrypt message");
    await receiveDirectMessage("https://relay", frame(), context);
    expect(held()[0]).toMatchObject({ content: UNDECRYPTABLE_TEXT });
    expect(held()[0]!.ref).toBeUndefined();
    expect(useAppStore.getState().dmUnread.fk).toBe(1);
  });

  test("my own entry from another device is only appended", async () => {
    crypto.decryptDm.mockResolvedValue(encodeDmPayload({ t: "msg", body: "mine" }, "me"));
    await receiveDirectMessage("https://relay", frame({ senderId: "me", recipientId: "fk" }), context);
    expect(held()).toHaveLength(1);
    expect(useAppStore.getState().dmUnread.fk).toBe(0);
    expect(notices.playDmSound).not.toHaveBeenCalled();
  });

  test("an id already held is not appended twice", async () => {
    await receiveDirectMessage("https://relay", frame(), context);
    await receiveDirectMessage("https://relay", frame(), context);
    expect(held()).toHaveLength(1);
  });
});

describe("read state", () => {
  test("counts are set for every friend but the open one, with one cue when any is unread", async () => {
    useAppStore.getState().setActiveServerUrl(null);
    useAppStore.getState().setActiveDmFriendPublicKey("open");
    relay.fetchDmReadState.mockResolvedValue({ fk: 3, open: 9, other: 0 });
    await refreshDmReadState("https://relay");
    const unread = useAppStore.getState().dmUnread;
    expect([unread.fk, unread.open ?? 0, unread.other]).toEqual([3, 0, 0]);
    expect(notices.playDmSound).toHaveBeenCalledTimes(1);
  });

  test("a failed read-state call keeps the counts", async () => {
    useAppStore.getState().setDmUnreadCount("fk", 2);
    relay.fetchDmReadState.mockRejectedValue(new Error("down"));
    await refreshDmReadState("https://relay");
    expect(useAppStore.getState().dmUnread.fk).toBe(2);
  });
});
