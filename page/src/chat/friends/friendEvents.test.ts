import { beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";

const notices = vi.hoisted(() => ({ showDesktopNotification: vi.fn() }));
vi.mock("../notifications", () => notices);

import { applyFriendEvent } from "./friendEvents";

const S = "https://s.test";
beforeEach(() => {
  vi.clearAllMocks();
  useAppStore.setState({ friends: [], incomingFriendRequests: {} });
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

  test("an accepted request makes a friend relayed by this server", () => {
    applyFriendEvent(S, { type: "FRIEND_REQUEST_ACCEPTED", recipientId: "q", recipientUsername: "quin", recipientPfp: "", recipientEncryptionPublicKey: null, since: "s" });
    expect(useAppStore.getState().friends).toEqual([
      { publicKey: "q", username: "quin", pfp: "", encryptionPublicKey: "", relayServerUrl: S, since: "s", safetyNumberVerified: false, crossServerKeyMismatch: false },
    ]);
    expect(notices.showDesktopNotification).toHaveBeenCalledWith({ title: "Friend request accepted", body: "quin accepted your friend request", serverUrl: S });
    applyFriendEvent(S, { type: "FRIEND_REMOVED", publicKey: "q" });
    expect(useAppStore.getState().friends).toEqual([]);
  });
});
