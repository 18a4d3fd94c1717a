import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import { configureApiClient } from "../../core/api";
import { loadFriendsAndRequests } from "./friendLoads";

const A = "https://a.test";
const B = "https://b.test";
const P = "https://pending.test";

// Answers by "<origin> <path>"; a missing route fails like an unreachable server.
function serve(routes: Record<string, unknown>) {
  const asked: string[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (input: RequestInfo | URL) => {
      const url = new URL(String(input));
      const key = `${url.origin} ${url.pathname}`;
      asked.push(key);
      if (!(key in routes)) throw new TypeError("Failed to fetch");
      return new Response(JSON.stringify(routes[key]), { status: 200 });
    }),
  );
  configureApiClient({ publicKey: "me", signChallenge: async () => "sig", getSessionToken: () => "t", setSessionToken: () => {}, onSessionExpired: () => {} });
  return asked;
}

afterEach(() => vi.unstubAllGlobals());
beforeEach(() => useAppStore.setState({ friends: [], incomingFriendRequests: {}, outgoingFriendRequests: {} }));

describe("loading friends and requests", () => {
  test("rows of every reachable server are merged; requests replace that server's lists; pending servers are skipped", async () => {
    const asked = serve({
      [`${A} /friends`]: [{ publicKey: "k", username: "kim", pfp: "", encryptionPublicKey: null, since: "2024-02-01T00:00:00Z" }],
      [`${B} /friends`]: [{ publicKey: "k", username: "kim b", pfp: "", encryptionPublicKey: "box", since: "2024-01-01T00:00:00Z" }],
      [`${A} /friends/requests`]: {
        incoming: [{ id: 1, requesterId: "r", requesterUsername: "rae", requesterPfp: "", requesterEncryptionPublicKey: null, createdAt: "t" }],
        outgoing: [{ id: 2, recipientId: "q", recipientUsername: "quin", recipientPfp: "", recipientEncryptionPublicKey: null, createdAt: "t" }],
      },
    });
    await loadFriendsAndRequests([
      { id: "1", name: "A", url: A },
      { id: "2", name: "B", url: B },
      { id: "3", name: "P", url: P, pending: true },
    ]);
    expect(useAppStore.getState().friends).toEqual([expect.objectContaining({ publicKey: "k", username: "kim b", relayServerUrl: B, encryptionPublicKey: "box" })]);
    expect(useAppStore.getState().incomingFriendRequests[A]).toEqual([
      { id: "1", requesterId: "r", requesterUsername: "rae", requesterPfp: "", requesterEncryptionPublicKey: "", createdAt: "t", serverUrl: A },
    ]);
    expect(useAppStore.getState().outgoingFriendRequests[A]![0]).toMatchObject({ id: "2", recipientEncryptionPublicKey: "", serverUrl: A });
    expect(useAppStore.getState().incomingFriendRequests[B]).toBeUndefined();
    expect(asked.some((key) => key.startsWith(P))).toBe(false);
  });
});
