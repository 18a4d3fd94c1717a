// @vitest-environment node
// The local server's log-browser reads: the permission, the filter language, paging and scope.
import { describe, expect, it } from "vitest";
import { startRouteServer } from "../../core/api/testing/routeServer";
import type { AdminExtraControls } from "../../../../testing/community-server/admin-extra.mjs";
import type { HistoryControls } from "../../../../testing/community-server/chat-history.mjs";

const { server, users: { owner, member }, general } = await startRouteServer({ owner: { username: "olga", role: "owner" }, member: { username: "max" } });
const extra = () => server.adminExtra as AdminExtraControls;

(server.history as HistoryControls).seed(general, 60, { senderId: member.publicKey, senderName: "max", endAt: Date.UTC(2026, 0, 1) });
for (let i = 0; i < 3; i += 1) {
  extra().record({ activityName: i === 1 ? "ban" : "kick", actor: { username: "olga", publicKey: owner.publicKey }, target: { publicKey: member.publicKey } });
}
extra().addMedia({ url: "/uploads/media/a.png", mimeType: "image/png", sizeBytes: 10, uploaderKey: member.publicKey, createdAt: "2025-06-01T00:00:00.000Z" });

describe("log-browser routes", () => {
  it.each(["channels", "users", "history", "messages", "media"])("refuses /log-browser/%s without the permission", async (path) => {
    expect((await member.call("GET", `/log-browser/${path}`)).status).toBe(403);
  });

  it("pages messages newest first, 50 at a time, by sender and channel", async () => {
    const first = await owner.call("GET", `/log-browser/messages?channelId=${general}&senderId=${member.publicKey}`);
    expect(first.body).toHaveLength(50);
    expect(first.body[0].content).toBe("message 60");
    const before = encodeURIComponent(first.body[49].timestamp);
    const second = await owner.call("GET", `/log-browser/messages?before=${before}`);
    expect(second.body.map((m: { content: string }) => m.content)).toEqual(Array.from({ length: 10 }, (_, i) => `message ${10 - i}`));
    expect((await owner.call("GET", `/log-browser/messages?senderId=${owner.publicKey}`)).body).toEqual([]);
  });

  it.each([
    ["activityName = 'ban'", 1],
    ["activityName != 'ban' AND timestamp > '2000-01-01'", 2],
    ["target.publicKey ~ ''", 3],
  ])("filters the timeline with %s", async (filter, count) => {
    const answer = await owner.call("GET", `/log-browser/history?filter=${encodeURIComponent(filter)}`);
    expect(answer.status).toBe(200);
    expect(answer.body).toHaveLength(count);
  });

  it.each([
    ["reason ~ 'salt and pepper'", 1],
    ["reason ~ 'SALT AND PEPPER' AND activityName = 'warn'", 1],
    ["reason = 'salt AND pepper' and activityName != 'ban'", 1],
  ])("reads AND inside a quoted value as part of it: %s", async (filter, count) => {
    extra().record({ activityName: "warn", reason: "salt AND pepper", actor: { username: "olga", publicKey: owner.publicKey } });
    const answer = await owner.call("GET", `/log-browser/history?filter=${encodeURIComponent(filter)}`);
    expect(answer.status).toBe(200);
    expect(answer.body.length).toBeGreaterThanOrEqual(count);
    expect(answer.body.every((entry: { reason?: string }) => entry.reason === "salt AND pepper")).toBe(true);
  });

  it("answers 400 with a text for a filter it cannot read", async () => {
    const joined = await owner.call("GET", `/log-browser/history?filter=${encodeURIComponent("activityName = 'ban' activityName = 'kick'")}`);
    expect(joined.status).toBe(400);
    const answer = await owner.call("GET", `/log-browser/media?filter=${encodeURIComponent("size >> 3")}`);
    expect(answer.status).toBe(400);
    expect(answer.body.error).toMatch(/filter/);
  });

  it("lists deleted channels with their time", async () => {
    const created = await owner.call("POST", "/channels", { name: "gone" });
    await owner.call("DELETE", `/channels/${created.body.id}`);
    const list = (await owner.call("GET", "/log-browser/channels")).body as { id: string; deletedAt?: string }[];
    expect(list.find((c) => c.id === created.body.id)?.deletedAt).toMatch(/^\d{4}-/);
    expect(list.find((c) => c.id === general)?.deletedAt).toBeUndefined();
  });
});
