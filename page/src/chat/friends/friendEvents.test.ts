import { beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";

const notices = vi.hoisted(() => ({ showDesktopNotification: vi.fn() }));
vi.mock("../notifications", () => notices);

import { applyFriendEvent } from "./friendEvents";
import { dmSendBlockedReason } from "../directMessages/format";

const S = "https://s.test";
beforeEach(() => {
  vi.clearAllMocks();
  useAppStore.setState({ friends: [], incomingFriendRequests: {}, outgoingFriendRequests: {} });
});

describe("friend messages", () => {
  test("a received request joins that server's list without a box key and notifies", () => {
    applyFriendEvent(S, { type: "FRIEND_REQUEST_RECEIVED", id: 4, requesterId: "r", requesterUsername: "rae", requesterPfp: "p", createdAt: "t" });
    applyFriendEvent(S, { type: "FRIEND_REQUEST_RECEIVED", id: 4, requesterId: "r", requesterUsername: "rae", requesterPfp: "p", createdAt: "t" });
    expect(useAppStore.getState().incomingFriendRequests[S]).toEqual([
      { id: "4", requesterId: "r", requesterUsername: "rae", requesterPfp: "p", requesterEncryptionPublicKey: "", createdAt: "t", serverUrl: S },
    ]);
    expect(notices.showDesktopNotification).toHaveBeenCalledWith({ title: "New friend request", body: "rae wants to be friends", serverUrl: S });
  });

  const outgoing = (serverUrl: string, recipientId: string) =>
    useAppStore.getState().setOutgoingFriendRequests(serverUrl, [
      { id: "9", recipientId, recipientUsername: "", recipientPfp: "", recipientEncryptionPublicKey: "", createdAt: "", serverUrl },
    ]);
  const accepted = (recipientId: string, boxKey: string | null = null) => ({
    type: "FRIEND_REQUEST_ACCEPTED",
    recipientId,
    recipientUsername: "quin",
    recipientPfp: "",
    recipientEncryptionPublicKey: boxKey,
    since: "s",
  });

  test("an accepted request makes a friend relayed by this server and drops the request", () => {
    outgoing(S, "q");
    applyFriendEvent(S, accepted("q"));
    expect(useAppStore.getState().friends).toEqual([
      { publicKey: "q", username: "quin", pfp: "", encryptionPublicKey: "", relayServerUrl: S, since: "s", safetyNumberVerified: false, crossServerKeyMismatch: false },
    ]);
    expect(useAppStore.getState().outgoingFriendRequests[S]).toEqual([]);
    expect(notices.showDesktopNotification).toHaveBeenCalledWith({ title: "Friend request accepted", body: "quin accepted your friend request", serverUrl: S });
    applyFriendEvent(S, { type: "FRIEND_REMOVED", publicKey: "q" });
    expect(useAppStore.getState().friends).toEqual([]);
  });

  test.each([
    { name: "no request was sent", setup: () => {} },
    { name: "the request went through another server", setup: () => outgoing("https://other.test", "q") },
    { name: "the request went to someone else", setup: () => outgoing(S, "someone-else") },
  ])("an accept is ignored when $name", ({ setup }) => {
    setup();
    applyFriendEvent(S, accepted("q", "forged-box-key"));
    expect(useAppStore.getState().friends).toEqual([]);
    expect(notices.showDesktopNotification).not.toHaveBeenCalled();
  });

  test("an unasked accept cannot replace a verified friend's box key", () => {
    useAppStore.getState().setFriends([
      { publicKey: "q", username: "quin", pfp: "", encryptionPublicKey: "real-key", relayServerUrl: "https://honest.test", since: "s", safetyNumberVerified: true, crossServerKeyMismatch: false },
    ]);
    applyFriendEvent(S, accepted("q", "forged-box-key"));
    expect(useAppStore.getState().friends[0]).toMatchObject({ encryptionPublicKey: "real-key", safetyNumberVerified: true, crossServerKeyMismatch: false });
  });

  test("an asked accept with another box key for a known friend blocks sending until verified again", () => {
    useAppStore.getState().setFriends([
      { publicKey: "q", username: "quin", pfp: "", encryptionPublicKey: "real-key", relayServerUrl: "https://honest.test", since: "s", safetyNumberVerified: true, crossServerKeyMismatch: false },
    ]);
    outgoing(S, "q");
    applyFriendEvent(S, accepted("q", "other-key"));
    const friend = useAppStore.getState().friends[0]!;
    expect(friend).toMatchObject({ encryptionPublicKey: "other-key", safetyNumberVerified: false, crossServerKeyMismatch: true });
    expect(dmSendBlockedReason(friend)).toBe("key-mismatch");
  });
});
