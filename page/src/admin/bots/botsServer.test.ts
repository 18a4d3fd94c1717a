// @vitest-environment node
// The local server's bots: the switch, tokens with their prefix, grants and posting as a bot.
import { describe, expect, it } from "vitest";
import { startRouteServer } from "../../core/api/testing/routeServer";
import type { HistoryControls } from "../../../../testing/community-server/chat-history.mjs";

const { server, users: { owner }, general } = await startRouteServer({ owner: { username: "olga", role: "owner" } });

const fields = (grants: unknown[]) => ({ name: "Scout", description: "", purpose: "Answers", sendsToExternalAi: false, canSeeMembers: false, canMentionBroadcast: false, grants });
const postAs = (token: string, text = "Hello from my bot") =>
  fetch(`${server.url}/bot/v1/channels/${general}/messages`, {
    method: "POST",
    headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
    body: JSON.stringify({ text }),
  });

describe("bots", () => {
  it("answers bots_disabled while bots are off", async () => {
    const answer = await owner.call("GET", "/bots");
    expect(answer).toEqual({ status: 403, body: { error: "Bots are turned off on this server", code: "bots_disabled" } });
  });

  it("creates a bot with a prefixed token that posts where its grant allows, and a new token retires the old", async () => {
    expect((await owner.call("PATCH", "/server-settings", { botsEnabled: true })).status).toBe(200);
    const made = await owner.call("POST", "/bots", fields([{ channelId: general, level: "write", includeEarlierHistory: true }]));
    expect(made.status).toBe(200);
    expect(made.body.token).toMatch(/^lmbot_[A-Za-z0-9_-]{20,}$/);
    expect(made.body.grants).toEqual([{ channelId: general, level: "write", includesEarlierHistory: true, grantedAt: expect.any(String) }]);
    expect((await postAs(made.body.token)).status).toBe(200);
    expect((server.history as HistoryControls).messages(general).at(-1)).toMatchObject({ senderId: `bot:${made.body.id}`, senderName: "Scout" });
    expect(JSON.stringify((await owner.call("GET", "/bots")).body)).not.toContain(made.body.token);

    const fresh = (await owner.call("PUT", `/bots/${made.body.id}/token`)).body.token;
    expect((await postAs(made.body.token)).status).toBe(401);
    expect((await postAs(fresh)).status).toBe(200);
    await owner.call("PATCH", `/bots/${made.body.id}`, { enabled: false });
    expect((await postAs(fresh)).status).toBe(401);
    const summary = (await owner.call("GET", "/integrations")).body;
    expect(summary.bots[0]).toMatchObject({ name: "Scout", enabled: false });
    expect((await owner.call("DELETE", `/bots/${made.body.id}`)).status).toBe(200);
  });

  it.each([
    [{ name: "a" }, /2–32/],
    [{ name: "my-bot" }, /2–32/],
    [{ purpose: "  " }, /purpose/],
    [{ grants: [{ channelId: "nope", level: "read" }] }, /text channel/],
  ])("refuses %j", async (change, error) => {
    const answer = await owner.call("POST", "/bots", { ...fields([]), ...change });
    expect(answer.status).toBe(400);
    expect(answer.body.error).toMatch(error);
  });

  it("only a Manage Server holder turns on broadcast mentions", async () => {
    const manager = server.chat.createUser({ username: "bea" });
    server.chat.setRoles([{ id: "rb", name: "Bots", permissions: ["manage_bots"] }]);
    server.chat.setMemberRoles(manager.publicKey, ["rb"]);
    const answer = await manager.call("POST", "/bots", { ...fields([]), name: "Crier", canMentionBroadcast: true });
    expect(answer.status).toBe(403);
  });
});
