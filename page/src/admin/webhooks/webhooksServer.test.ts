// @vitest-environment node
// The local server's webhooks and the integrations summary.
import { describe, expect, it } from "vitest";
import { startRouteServer } from "../../core/api/testing/routeServer";
import type { HistoryControls } from "../../../../testing/community-server/chat-history.mjs";

const { server, users: { owner, member }, general } = await startRouteServer({ owner: { username: "olga", role: "owner" }, member: { username: "max" } });

describe("webhooks", () => {
  it("creates a webhook whose secret URL posts into its channel; a new URL retires the old", async () => {
    expect((await member.call("GET", "/webhooks")).status).toBe(403);
    const made = await owner.call("POST", "/webhooks", { name: "CI", channelId: general, provider: "gitlab" });
    expect(made.body).toEqual({ id: expect.any(String), displayName: "CI Hook", path: expect.stringMatching(/^\/hooks\//) });
    const post = (path: string) => fetch(server.url + path, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ content: "Deploy finished" }) });
    expect((await post(made.body.path)).status).toBe(200);
    const last = (server.history as HistoryControls).messages(general).at(-1)!;
    expect(last).toMatchObject({ senderId: `webhook:${made.body.id}`, senderName: "CI Hook", content: "Deploy finished" });
    const listed = (await owner.call("GET", "/webhooks")).body;
    expect(listed[0]).toMatchObject({ displayName: "CI Hook", provider: "gitlab", createdByUsername: "olga", lastUsedAt: expect.any(String) });
    expect(JSON.stringify(listed)).not.toContain(made.body.path);

    const fresh = (await owner.call("PUT", `/webhooks/${made.body.id}/token`)).body.path;
    expect((await post(made.body.path)).status).toBe(404);
    expect((await post(fresh)).status).toBe(200);

    const summary = (await member.call("GET", "/integrations")).body;
    expect(summary).toEqual({ botsEnabled: false, bots: [], webhooks: [{ id: made.body.id, name: "CI", provider: "gitlab", channelId: general }] });
    expect((await owner.call("DELETE", `/webhooks/${made.body.id}`)).status).toBe(200);
    expect((await post(fresh)).status).toBe(404);
  });

  it.each([
    [{ name: "", channelId: "x", provider: "generic" }, /name/],
    [{ name: "A", channelId: "nope", provider: "generic" }, /text channel/],
    [{ name: "A", channelId: "GENERAL", provider: "svn" }, /service/],
  ])("refuses %j", async (body, error) => {
    const answer = await owner.call("POST", "/webhooks", { ...body, channelId: body.channelId === "GENERAL" ? general : body.channelId });
    expect(answer.status).toBe(400);
    expect(answer.body.error).toMatch(error);
  });
});
