import { beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore, type Friend } from "../../core/store/appStore";

const api = vi.hoisted(() => ({ blockUser: vi.fn(), unblockUser: vi.fn(), acceptFriendRequest: vi.fn(), sendFriendRequest: vi.fn() }));
vi.mock("./friendsApi", () => ({
  ...api,
  rejectFriendRequest: vi.fn(),
  unfriend: vi.fn(),
}));

import { NO_SERVER_BLOCKED, friendActions, friendStateOf } from "./friendActions";

const friend: Friend = {
  publicKey: "k",
  username: "kim",
  pfp: "",
  encryptionPublicKey: "box",
  relayServerUrl: "https://a",
  since: "",
  safetyNumberVerified: false,
  crossServerKeyMismatch: false,
};
const servers = [
  { id: "1", name: "A", url: "https://a" },
  { id: "2", name: "B", url: "https://b" },
  { id: "3", name: "P", url: "https://pending", pending: true },
];

beforeEach(() => {
  vi.clearAllMocks();
  useAppStore.getState().setFriends([friend]);
});

describe("block", () => {
  const cases: { name: string; outcomes: boolean[]; error: string | null; kept: boolean }[] = [
    { name: "every server failing keeps the friend", outcomes: [false, false], error: NO_SERVER_BLOCKED, kept: true },
    { name: "some servers failing removes and reports", outcomes: [true, false], error: "Blocked on 1/2 servers — retry to finish blocking on the rest", kept: false },
    { name: "all servers succeeding removes quietly", outcomes: [true, true], error: null, kept: false },
  ];
  test.each(cases)("$name", async ({ outcomes, error, kept }) => {
    outcomes.forEach((ok) => api.blockUser.mockImplementationOnce(() => (ok ? Promise.resolve() : Promise.reject(new Error("Block failed")))));
    const run = friendActions.block(servers, "k");
    if (error) await expect(run).rejects.toThrow(error);
    else await run;
    expect(api.blockUser).toHaveBeenCalledTimes(2);
    expect(api.blockUser.mock.calls.map((c) => c[0])).toEqual(["https://a", "https://b"]);
    expect(useAppStore.getState().friends.some((f) => f.publicKey === "k")).toBe(kept);
  });
});

describe("requests", () => {
  test("accepting adds the friend with the server as relay and drops the request", async () => {
    useAppStore.getState().setFriends([]);
    useAppStore.getState().setIncomingFriendRequests("https://b", [
      { id: "7", requesterId: "r", requesterUsername: "rae", requesterPfp: "", requesterEncryptionPublicKey: "", createdAt: "", serverUrl: "https://b" },
    ]);
    expect(friendStateOf("https://b", "r")).toBe("pending-incoming");
    api.acceptFriendRequest.mockResolvedValue({ requesterUsername: "rae", requesterPfp: "p", requesterEncryptionPublicKey: null, since: "2024-01-01T00:00:00Z" });
    await friendActions.accept("https://b", "7", "r");
    expect(useAppStore.getState().incomingFriendRequests["https://b"]).toEqual([]);
    expect(useAppStore.getState().friends).toEqual([
      expect.objectContaining({ publicKey: "r", relayServerUrl: "https://b", encryptionPublicKey: "", pfp: "p" }),
    ]);
    expect(friendStateOf("https://b", "r")).toBe("friends");
  });

  test("accepting a request the server never delivered is refused without a call", async () => {
    useAppStore.getState().setIncomingFriendRequests("https://b", [
      { id: "7", requesterId: "r", requesterUsername: "rae", requesterPfp: "", requesterEncryptionPublicKey: "", createdAt: "", serverUrl: "https://b" },
    ]);
    await expect(friendActions.accept("https://b", "8", "r")).rejects.toThrow("Accept failed");
    await expect(friendActions.accept("https://b", "7", "k")).rejects.toThrow("Accept failed");
    await expect(friendActions.accept("https://a", "7", "r")).rejects.toThrow("Accept failed");
    expect(api.acceptFriendRequest).not.toHaveBeenCalled();
  });

  test("an accept answer with another box key for a known friend raises the mismatch", async () => {
    useAppStore.getState().markFriendVerified("k");
    useAppStore.getState().setIncomingFriendRequests("https://b", [
      { id: "7", requesterId: "k", requesterUsername: "kim", requesterPfp: "", requesterEncryptionPublicKey: "", createdAt: "", serverUrl: "https://b" },
    ]);
    api.acceptFriendRequest.mockResolvedValue({ requesterUsername: "kim", requesterPfp: "", requesterEncryptionPublicKey: "forged", since: "" });
    await friendActions.accept("https://b", "7", "k");
    expect(useAppStore.getState().friends).toEqual([
      expect.objectContaining({ publicKey: "k", encryptionPublicKey: "forged", safetyNumberVerified: false, crossServerKeyMismatch: true }),
    ]);
  });

  test("a sent request shows as pending on that server only", async () => {
    api.sendFriendRequest.mockResolvedValue({ id: 3, recipientId: "q", createdAt: "t" });
    await friendActions.sendRequest("https://a", "q");
    expect(friendStateOf("https://a", "q")).toBe("pending-outgoing");
    expect(friendStateOf("https://b", "q")).toBe("none");
  });
});
