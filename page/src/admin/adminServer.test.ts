// @vitest-environment node
// The local server's administration routes: settings with their history, roles, moderation
// and the audit log, each refused without its permission.
import { describe, expect, test } from "vitest";
import { startRouteServer } from "../core/api/testing/routeServer";

const { server, users: { owner, admin, member } } = await startRouteServer({ owner: { username: "olga", role: "owner" }, admin: { username: "ada", role: "admin" }, member: { username: "max" } });

describe("settings", () => {
  test("one key per PATCH; the history records switches and channels; the GIF key is never read back", async () => {
    expect((await owner.call("PATCH", "/server-settings", { dmsDisabled: true })).status).toBe(200);
    expect((await owner.call("PATCH", "/server-settings", { gifApiKey: " secret " })).status).toBe(200);
    const general = ((await owner.call("GET", "/channels")).body as { id: string; name: string }[]).find((c) => c.name === "general")!;
    expect((await owner.call("PATCH", "/server-settings", { serverMessagesChannelId: general.id })).status).toBe(200);
    const settings = (await owner.call("GET", "/server-settings")).body;
    expect(settings).toMatchObject({ dmsDisabled: true, gifApiKeySet: true, serverMessagesChannelId: general.id });
    expect(JSON.stringify(settings)).not.toContain("secret");
    const history = (await owner.call("GET", "/server-settings/history")).body as { key: string; to: string }[];
    expect(history.map((h) => [h.key, h.to])).toEqual([
      ["dms_disabled", "true"],
      ["server_messages_channel", general.id],
    ]);
  });

  test.each<[unknown, number]>([
    [{ dmsDisabled: "yes" }, 400],
    [{ dmsDisabled: true, botsEnabled: true }, 400],
    [{ nonsense: 1 }, 400],
  ])("refuses %j", async (body, status) => {
    const answer = await owner.call("PATCH", "/server-settings", body);
    expect(answer.status).toBe(status);
    expect(typeof answer.body.error).toBe("string");
  });

  test("a member without the permission gets 403", async () => {
    expect((await member.call("PATCH", "/server-settings", { dmsDisabled: false })).status).toBe(403);
  });
});

describe("roles", () => {
  test("the whole list is saved in order; grants change what /me/permissions answers", async () => {
    const roles = [{ id: "r1", name: "Mods", color: "#e53e3e", display: "hoist", permissions: ["kick_members"] }];
    expect((await owner.call("PUT", "/roles", roles)).status).toBe(200);
    expect((await owner.call("POST", "/roles/r1/assign", { publicKey: member.publicKey })).status).toBe(200);
    expect((await member.call("GET", "/me/permissions")).body).toMatchObject({ permissions: ["kick_members"], highestRolePosition: 0 });
    expect((await owner.call("POST", "/roles/r1/unassign", { publicKey: member.publicKey })).status).toBe(200);
    expect((await member.call("GET", "/me/permissions")).body.permissions).toEqual([]);
  });

  test("nobody but the owner grants a permission they lack", async () => {
    const answer = await admin.call("PUT", "/roles", [{ id: "r1", name: "Mods", permissions: ["kick_members", "update_server"] }]);
    expect(answer).toMatchObject({ status: 403, body: { error: "You can't grant a permission you don't hold yourself" } });
  });

  test("a role manager cannot raise himself or touch the roles at or above his own", async () => {
    const roles = [
      { id: "top", name: "Leads", color: "#e53e3e", display: "none", permissions: ["manage_roles", "kick_members", "ban_members"] },
      { id: "mid", name: "Helpers", color: "#5865f2", display: "none", permissions: ["manage_roles", "kick_members"] },
      { id: "low", name: "Regulars", color: "#5865f2", display: "none", permissions: [] },
    ];
    expect((await owner.call("PUT", "/roles", roles)).status).toBe(200);
    const helper = server.chat.createUser({ username: "hal" });
    expect((await owner.call("POST", "/roles/mid/assign", { publicKey: helper.publicKey })).status).toBe(200);

    const refused = [
      await helper.call("POST", "/roles/top/assign", { publicKey: helper.publicKey }),
      await helper.call("POST", "/roles/mid/assign", { publicKey: member.publicKey }),
      await helper.call("PUT", "/roles", [roles[1], roles[0], roles[2]]),
      await helper.call("PUT", "/roles", [roles[0], { ...roles[1], permissions: ["manage_roles", "kick_members", "ban_members"] }, roles[2]]),
      await helper.call("PUT", "/roles", [roles[1], roles[2]]),
      await helper.call("PUT", "/roles", [{ ...roles[0], name: "Renamed" }, roles[1], roles[2]]),
    ];
    expect(refused.map((answer) => answer.status)).toEqual([403, 403, 403, 403, 403, 403]);
    expect((await helper.call("GET", "/me/permissions")).body.highestRolePosition).toBe(1);

    // Below his own rank he may give, take and edit.
    expect((await helper.call("POST", "/roles/low/assign", { publicKey: member.publicKey })).status).toBe(200);
    expect((await helper.call("PUT", "/roles", [roles[0], roles[1], { ...roles[2], name: "Members+" }])).status).toBe(200);
    expect((await helper.call("POST", "/roles/low/unassign", { publicKey: member.publicKey })).status).toBe(200);
    expect((await owner.call("PUT", "/roles", [])).status).toBe(200);
  });

  test("the catalogue lists every permission", async () => {
    expect((await member.call("GET", "/permissions")).body).toHaveLength(26);
  });
});

describe("moderation", () => {
  test("a ban lists the member until an unban; the owner and oneself are out of reach", async () => {
    const target = server.chat.createUser({ username: "spammer" });
    const until = new Date(Date.now() + 3_600_000).toISOString();
    expect((await admin.call("POST", "/admin/ban", { targetPublicKey: target.publicKey, reason: "spam", banType: "duration", banUntil: until })).status).toBe(200);
    expect((await admin.call("GET", "/admin/bans")).body).toEqual([
      { publicKey: target.publicKey, username: "spammer", banReason: "spam", banExpiresAt: until },
    ]);
    expect((await admin.call("POST", "/admin/unban", { targetPublicKey: target.publicKey })).status).toBe(200);
    expect((await admin.call("GET", "/admin/bans")).body).toEqual([]);
    expect((await admin.call("POST", "/admin/kick", { targetPublicKey: owner.publicKey })).status).toBe(403);
    expect((await admin.call("POST", "/admin/kick", { targetPublicKey: admin.publicKey })).status).toBe(403);
    expect((await member.call("GET", "/admin/bans")).status).toBe(403);
  });

  test("a timeout longer than 28 days is refused; undeafening also unmutes", async () => {
    const target = server.chat.createUser({ username: "loud" });
    const far = new Date(Date.now() + 40 * 86_400_000).toISOString();
    expect((await admin.call("POST", "/moderation/timeout", { targetPublicKey: target.publicKey, banType: "duration", banUntil: far })).status).toBe(400);
    expect((await admin.call("POST", "/moderation/timeout", { targetPublicKey: target.publicKey, banType: "permanent" })).status).toBe(400);
    await admin.call("POST", "/moderation/server-deafen", { targetPublicKey: target.publicKey });
    await admin.call("POST", "/moderation/server-undeafen", { targetPublicKey: target.publicKey });
    const record = (await admin.call("GET", "/members")).body.find((m: { publicKey: string }) => m.publicKey === target.publicKey);
    expect(record).toMatchObject({ serverMuted: false, serverDeafened: false });
  });
});

describe("audit log", () => {
  test("newest first, 50 a page, and only for holders of the permission", async () => {
    const page = (await owner.call("GET", "/history")).body as { activityName: string; timestamp: string }[];
    expect(page[0].activityName).toBe("server_undeafen");
    expect(page.map((e) => e.activityName)).toEqual(expect.arrayContaining(["role_create", "role_assign", "role_unassign", "ban", "unban"]));
    expect((await member.call("GET", "/history")).status).toBe(403);
  });
});
