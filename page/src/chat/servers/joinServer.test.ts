// @vitest-environment node
// The signed join against the local community server, and what each answer means.
import { spawn } from "node:child_process";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startCommunityServer, type CommunityServer } from "../../../../testing/community-server/server.mjs";
import { sampleIdentity } from "../../identity/testing/identities";
import { addServerOutcome, approvalCheckOutcome, JOIN_TEXTS, postJoin, rejoinOutcome, type JoinAnswer } from "./joinServer";

let server: CommunityServer;
beforeEach(async () => {
  server = await startCommunityServer();
});
afterEach(() => server.close());

const identity = () => ({ ...sampleIdentity(), servers: [] });

describe("joining the local server", () => {
  it("asks an ownerless server for its token, refuses a wrong one and accepts the right one", async () => {
    const first = await postJoin(server.url, identity());
    expect(first).toEqual({ status: 200, body: { requiresToken: true } });
    expect(addServerOutcome(first, false)).toEqual({ step: "token" });

    const wrong = await postJoin(server.url, identity(), "guess");
    expect(addServerOutcome(wrong, true)).toEqual({ error: "Invalid owner token" });

    const right = await postJoin(server.url, identity(), server.chat.ownerToken);
    expect(addServerOutcome(right, true)).toEqual({ step: "added" });
    expect(server.chat.model.members.get(identity().publicKey)?.role).toBe("owner");
  });

  it("signs join:<publicKey>:<ISO time> with the time it sends", async () => {
    const at = new Date();
    const answer = await postJoin(server.url, identity(), undefined, () => at);
    expect(answer.status).toBe(200);
    // A clock more than five minutes off is refused, so the signed time is the one sent.
    const stale = await postJoin(server.url, identity(), undefined, () => new Date(Date.now() - 10 * 60_000));
    expect(stale).toEqual({ status: 401, body: { error: "Request expired" } });
  });

  it("puts the user on the waiting list of a server that approves members, then lets them in", async () => {
    server.chat.setOwner(server.chat.createUser({ username: "boss", join: false }).publicKey);
    server.chat.setRequireApproval(true);
    const asked = await postJoin(server.url, identity());
    expect(addServerOutcome(asked, false)).toEqual({ step: "sent" });
    expect(approvalCheckOutcome(await postJoin(server.url, identity()))).toEqual({ error: JOIN_TEXTS.notYet });
    server.chat.approve(identity().publicKey);
    expect(approvalCheckOutcome(await postJoin(server.url, identity()))).toEqual({ result: "active" });
  });

  it("tells a banned user the reason", async () => {
    server.chat.setOwner(server.chat.createUser({ join: false }).publicKey);
    server.chat.ban(identity().publicKey, "spam");
    expect(rejoinOutcome(await postJoin(server.url, identity()))).toEqual({ error: "You are banned from this server: spam" });
  });

  it("fails to reach a closed server", async () => {
    const url = server.url;
    await server.close();
    await expect(postJoin(url, identity())).rejects.toThrow();
    server = await startCommunityServer();
  });
});

const answer = (status: number, body: Record<string, unknown> | null): JoinAnswer => ({ status, body });

describe("answers", () => {
  it.each<[string, JoinAnswer | null, boolean, unknown]>([
    ["unreachable", null, false, { error: JOIN_TEXTS.unreachable }],
    ["not JSON", answer(200, null), false, { error: JOIN_TEXTS.unreachable }],
    ["unreachable in the token step", null, true, { error: JOIN_TEXTS.unreachableShort }],
    ["requiresToken with 200", answer(200, { requiresToken: true }), false, { step: "token" }],
    ["refused with a text", answer(400, { error: "Nope" }), false, { error: "Nope" }],
    ["refused without a text", answer(500, {}), false, { error: JOIN_TEXTS.couldNotJoin }],
    ["waiting list", answer(200, { status: "awaiting_to_join" }), false, { step: "sent" }],
    ["active", answer(200, { status: "active" }), false, { step: "added" }],
    ["token refused without a text", answer(403, {}), true, { error: JOIN_TEXTS.invalidToken }],
    ["token accepted", answer(201, {}), true, { step: "added" }],
  ])("adding: %s", (_name, given, withToken, expected) => {
    expect(addServerOutcome(given, withToken)).toEqual(expected);
  });

  it.each<[string, JoinAnswer | null, unknown]>([
    ["429", answer(429, { status: "active" }), { error: JOIN_TEXTS.tooQuicklyRejoin }],
    ["banned without reason", answer(200, { status: "banned" }), { error: JOIN_TEXTS.banned }],
    ["denied", answer(200, { status: "denied" }), { error: JOIN_TEXTS.denied }],
    ["active", answer(200, { status: "active" }), { result: "active" }],
    ["waiting", answer(200, { status: "awaiting_to_join" }), { result: "pending" }],
    ["unreadable", answer(200, null), { error: JOIN_TEXTS.unexpected }],
    ["odd status", answer(200, { status: "maybe" }), { error: JOIN_TEXTS.unexpected }],
    ["failed request", null, { error: JOIN_TEXTS.unreachableShort }],
  ])("rejoining: %s", (_name, given, expected) => {
    expect(rejoinOutcome(given)).toEqual(expected);
  });

  it.each<[string, JoinAnswer | null, unknown]>([
    ["active", answer(200, { status: "active" }), { result: "active" }],
    ["429", answer(429, {}), { error: JOIN_TEXTS.tooOftenCheck }],
    ["still waiting", answer(200, { status: "awaiting_to_join" }), { error: JOIN_TEXTS.notYet }],
    ["unreadable", answer(502, null), { error: JOIN_TEXTS.unreachableShort }],
    ["failed request", null, { error: JOIN_TEXTS.unreachableShort }],
  ])("checking approval: %s", (_name, given, expected) => {
    expect(approvalCheckOutcome(given)).toEqual(expected);
  });
});

describe("the local server started from a terminal", () => {
  it("prints the owner token the first join asks for, and it claims ownership", async () => {
    const child = spawn(process.execPath, [join(__dirname, "../../../../testing/community-server/main.mjs")], { stdio: ["ignore", "pipe", "inherit"] });
    try {
      const printed: string[] = [];
      for await (const line of createInterface({ input: child.stdout! })) {
        printed.push(line);
        if (printed.length === 2) break;
      }
      const url = /listening on (\S+)/.exec(printed[0]!)?.[1];
      const token = /^owner token: (\S+)$/.exec(printed[1]!)?.[1];
      expect(url).toBeDefined();
      expect(token).toBeDefined();
      expect(addServerOutcome(await postJoin(url!, identity(), token), true)).toEqual({ step: "added" });
    } finally {
      child.kill();
    }
  });
});
