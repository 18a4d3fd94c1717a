import { beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore, type Friend } from "../../core/store/appStore";

const crypto = vi.hoisted(() => ({ encryptDm: vi.fn(), signDm: vi.fn(), decryptDm: vi.fn() }));
vi.mock("../../identity", () => crypto);
const relay = vi.hoisted(() => ({ sendRelayDm: vi.fn() }));
vi.mock("./relayApi", async (original) => ({ ...(await original<typeof import("./relayApi")>()), ...relay }));

import { dmRef } from "./format";
import { hasRetry, retryMessage } from "../send/retryRegistry";
import { useDmErrors } from "./dmErrors";
import { receiveDirectMessage } from "./dmReceive";
import { TOO_LONG_TEXT, keyMismatchText, noKeyText, sendDmText, transmitDm } from "./dmSend";

const me = { publicKey: "me-key" };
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
const held = () => useAppStore.getState().dmCache.fk?.messages ?? [];
const flush = () => new Promise((r) => setTimeout(r, 0));

let nextId = 1;
beforeEach(() => {
  vi.clearAllMocks();
  useAppStore.getState().setFriends([friend]);
  useAppStore.getState().setDirectMessages("fk", []);
  useDmErrors.getState().setError("fk", null);
  crypto.encryptDm.mockImplementation(async (_k, _to, text: string) => btoa(`sealed:${text.trim()}`));
  crypto.signDm.mockResolvedValue("sig");
  relay.sendRelayDm.mockImplementation(async (_url, post) => ({ id: nextId++, ...post }));
});

describe("sending a message", () => {
  test("a pending entry appears at once and is replaced by the relay's entry", async () => {
    expect(sendDmText(me, "fk", "hello")).toBeNull();
    expect(held()).toHaveLength(1);
    expect(held()[0]).toMatchObject({ status: "pending", senderId: "me-key", recipientId: "fk" });
    expect(held()[0]!.id).toBeLessThan(0);
    await flush();
    await flush();
    const [entry] = held();
    expect(entry!.status).toBeUndefined();
    expect(entry!.id).toBeGreaterThan(0);
    const envelope = relay.sendRelayDm.mock.calls[0]![1].content as string;
    expect(entry!.ref).toBe(dmRef(envelope));
    expect(entry!.content.startsWith('lm1:{"t":"msg","body":"hello","from":"me-key"}')).toBe(true);
    // The signed text binds the recipient, the time and the envelope.
    const [, signedEnvelope, recipient, time] = crypto.signDm.mock.calls[0]!;
    expect([signedEnvelope, recipient]).toEqual([envelope, "fk"]);
    expect(relay.sendRelayDm.mock.calls[0]![1]).toMatchObject({ senderId: "me-key", recipientId: "fk", signature: "sig", timestamp: time });
  });

  test("a text over 2,900 bytes is refused before any entry exists", () => {
    expect(sendDmText(me, "fk", "x".repeat(2_900))).toBe(TOO_LONG_TEXT);
    expect(TOO_LONG_TEXT).toBe("Message is too long (max ~2900 bytes).");
    expect(held()).toEqual([]);
  });

  test("a reply carries the target's reference", async () => {
    sendDmText(me, "fk", "yes", "ab".repeat(16));
    await flush();
    expect(held()[0]!.content).toContain(`"reply":"${"ab".repeat(16)}"`);
  });

  test("a failed send stays failed with its retry, and the retry succeeds", async () => {
    relay.sendRelayDm.mockRejectedValueOnce(new Error("Relay closed"));
    sendDmText(me, "fk", "again");
    await flush();
    await flush();
    const failed = held()[0]!;
    expect(failed.status).toBe("failed");
    expect(useDmErrors.getState().errors.fk).toBe("Relay closed");
    expect(hasRetry(failed.id)).toBe(true);
    expect(await retryMessage(failed.id)).toBeNull();
    expect(held()).toHaveLength(1);
    expect(held()[0]!.status).toBeUndefined();
    expect(hasRetry(failed.id)).toBe(false);
    // The retry posts the first attempt's envelope, so a relay that got it already can drop it.
    expect(crypto.encryptDm).toHaveBeenCalledTimes(1);
    expect(relay.sendRelayDm.mock.calls[1]![1]).toEqual(relay.sendRelayDm.mock.calls[0]![1]);
  });

  test("the relay's echo arriving before its answer takes the pending entry's place", async () => {
    let answer = () => {};
    relay.sendRelayDm.mockImplementationOnce(
      (_url, post) => new Promise((resolve) => (answer = () => resolve({ id: 77, ...post }))),
    );
    sendDmText(me, "fk", "once");
    await flush();
    await flush();
    const post = relay.sendRelayDm.mock.calls[0]![1];
    crypto.decryptDm.mockResolvedValue(held()[0]!.content);
    await receiveDirectMessage("https://relay", { type: "DIRECT_MESSAGE", id: 77, ...post }, { myKey: "me-key" });
    expect(held()).toHaveLength(1);
    expect(held()[0]).toMatchObject({ id: 77, ref: dmRef(post.content) });
    expect(held()[0]!.status).toBeUndefined();
    answer();
    await flush();
    await flush();
    expect(held().map((e) => e.id)).toEqual([77]);
  });
});

describe("transmission", () => {
  const cases: { name: string; patch: Partial<Friend>; error: string }[] = [
    { name: "a friend without a box key", patch: { encryptionPublicKey: "" }, error: noKeyText("fay") },
    { name: "an unverified key mismatch", patch: { crossServerKeyMismatch: true }, error: keyMismatchText("fay") },
  ];
  test.each(cases)("$name is refused before sealing", async ({ patch, error }) => {
    useAppStore.getState().setFriends([{ ...friend, ...patch }]);
    await expect(transmitDm(me, "fk", { t: "del", ref: "r", at: 1 })).rejects.toThrow(error);
    expect(crypto.encryptDm).not.toHaveBeenCalled();
  });

  test("a verified mismatch may send", async () => {
    useAppStore.getState().setFriends([{ ...friend, crossServerKeyMismatch: true }]);
    useAppStore.getState().markFriendVerified("fk");
    await expect(transmitDm(me, "fk", { t: "del", ref: "r", at: 1 })).resolves.toMatchObject({ id: expect.any(Number) });
  });

  test("transmissions of one conversation go one after another, a failure not stopping the rest", async () => {
    const order: string[] = [];
    let release!: () => void;
    relay.sendRelayDm.mockImplementationOnce(async () => {
      order.push("first start");
      await new Promise<void>((r) => (release = r));
      order.push("first end");
      throw new Error("nope");
    });
    relay.sendRelayDm.mockImplementationOnce(async (_url, post) => {
      order.push("second");
      return { id: 99, ...post };
    });
    const first = transmitDm(me, "fk", { t: "del", ref: "a", at: 1 }).catch(() => "failed");
    const second = transmitDm(me, "fk", { t: "del", ref: "b", at: 2 });
    await flush();
    await flush();
    expect(order).toEqual(["first start"]);
    release();
    expect(await first).toBe("failed");
    await second;
    expect(order).toEqual(["first start", "first end", "second"]);
  });

  test("a host failure shows the page's own text", async () => {
    crypto.encryptDm.mockRejectedValueOnce("host: box open failed with key material");
    await expect(transmitDm(me, "fk", { t: "del", ref: "a", at: 1 })).rejects.toThrow("Failed to send message");
  });
});
