// @vitest-environment node
// The local server's friends family: requests and their answers, blocking, and the relay's
// checks on who may send and who may read.
import { describe, expect, it } from "vitest";
import { startRouteServer, type TestUser } from "../../core/api/testing/routeServer";
import type { FriendsControls } from "../../../../testing/community-server/friends.mjs";

const { server, users: { ann, bob, eve } } = await startRouteServer({ ann: { username: "ann" }, bob: { username: "bob" }, eve: { username: "eve" } });
const friends = () => server.friends as FriendsControls;
const envelope = Buffer.alloc(24 + 16 + 256, 7).toString("base64");

function post(from: TestUser, to: TestUser, patch: Record<string, unknown> = {}) {
  const timestamp = new Date().toISOString();
  const body = {
    senderId: from.publicKey,
    recipientId: to.publicKey,
    timestamp,
    content: envelope,
    signature: from.sign(`dm:${to.publicKey}:${timestamp}:${envelope}`),
    ...patch,
  };
  return from.call("POST", "/relay/dm", body);
}

describe("friends", () => {
  it("a request is listed on both sides and its acceptance makes friends", async () => {
    const sent = await ann.call("POST", "/friends/request", { recipientPublicKey: bob.publicKey });
    expect(sent.status).toBe(200);
    expect((await ann.call("GET", "/friends/requests")).body.outgoing).toEqual([expect.objectContaining({ recipientId: bob.publicKey, recipientUsername: "bob" })]);
    const incoming = (await bob.call("GET", "/friends/requests")).body.incoming;
    expect(incoming).toEqual([expect.objectContaining({ requesterId: ann.publicKey, requesterUsername: "ann" })]);
    // Only the recipient answers.
    expect((await ann.call("POST", `/friends/requests/${incoming[0].id}/accept`)).status).toBe(404);
    expect((await bob.call("POST", `/friends/requests/${incoming[0].id}/accept`)).body).toMatchObject({ requesterUsername: "ann" });
    expect((await ann.call("GET", "/friends")).body.map((f: { publicKey: string }) => f.publicKey)).toEqual([bob.publicKey]);
  });

  it("a block ends the friendship and refuses new requests", async () => {
    friends().befriend(ann.publicKey, eve.publicKey);
    expect((await eve.call("POST", `/friends/block/${encodeURIComponent(ann.publicKey)}`)).status).toBe(200);
    expect(friends().areFriends(ann.publicKey, eve.publicKey)).toBe(false);
    expect((await ann.call("POST", "/friends/request", { recipientPublicKey: eve.publicKey })).status).toBe(403);
    expect((await eve.call("GET", "/friends/blocked")).body).toEqual([expect.objectContaining({ publicKey: ann.publicKey, username: "ann" })]);
    await eve.call("POST", `/friends/unblock/${encodeURIComponent(ann.publicKey)}`);
    expect((await eve.call("GET", "/friends/blocked")).body).toEqual([]);
  });
});

describe("relay", () => {
  const refused: [string, () => Promise<{ status: number }>, number][] = [
    ["a sender other than the session", () => post(ann, bob, { senderId: bob.publicKey }), 403],
    ["a signature over another text", () => post(ann, bob, { signature: ann.sign("dm:someone:else") }), 403],
    ["a recipient who is not a friend", () => post(ann, eve), 403],
    ["an envelope that is not base64", () => post(ann, bob, { content: "not base64!" }), 400],
  ];
  it.each(refused)("refuses %s", async (_name, send, status) => {
    expect((await send()).status).toBe(status);
  });

  it("stores a signed envelope, counts it unread until read, and pages the history", async () => {
    const before = friends().relayed().length;
    expect((await post(ann, bob)).status).toBe(200);
    expect(friends().relayed()).toHaveLength(before + 1);
    expect((await bob.call("GET", "/me/dm-read-state")).body[ann.publicKey]).toEqual({ unreadCount: 1 });
    await bob.call("POST", `/relay/dm/${encodeURIComponent(ann.publicKey)}/read`);
    expect((await bob.call("GET", "/me/dm-read-state")).body[ann.publicKey]).toEqual({ unreadCount: 0 });
    const query = `me=${encodeURIComponent(bob.publicKey)}&with=${encodeURIComponent(ann.publicKey)}`;
    expect((await bob.call("GET", `/relay/dm-history?${query}`)).body).toHaveLength(1);
    expect((await bob.call("GET", `/relay/dm-history?${query}&before=2000-01-01T00:00:00Z`)).body).toEqual([]);
  });

  it("lets nobody read a conversation they are not part of", async () => {
    const query = `me=${encodeURIComponent(ann.publicKey)}&with=${encodeURIComponent(bob.publicKey)}`;
    expect((await eve.call("GET", `/relay/dm-history?${query}`)).status).toBe(403);
  });
});
