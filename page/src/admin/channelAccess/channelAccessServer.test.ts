// @vitest-environment node
// The local server's deleted channels and groups, the arrangement and channel access.
import { describe, expect, it } from "vitest";
import { startRouteServer, type TestUser } from "../../core/api/testing/routeServer";

const { server, users: { owner, admin, member } } = await startRouteServer({ owner: { username: "olga", role: "owner" }, admin: { username: "adam", role: "admin" }, member: { username: "max" } });

describe("deleted channels and groups", () => {
  it("lists, restores and purges; only the owner or a Manage Server holder purges", async () => {
    const made = (await owner.call("POST", "/channels", { name: "old" })).body;
    await owner.call("DELETE", `/channels/${made.id}`);
    expect((await member.call("GET", "/channels/deleted")).status).toBe(403);
    const listed = (await owner.call("GET", "/channels/deleted")).body;
    expect(listed).toEqual([expect.objectContaining({ id: made.id, name: "old", type: "text", messageCount: 0 })]);
    server.chat.setPermissions("admin", ["delete_channel"]);
    expect((await admin.call("DELETE", `/channels/${made.id}/purge`)).status).toBe(403);
    expect((await owner.call("DELETE", `/channels/${made.id}/purge`)).status).toBe(200);
    expect((await owner.call("GET", "/channels/deleted")).body).toEqual([]);
    expect((await owner.call("POST", `/channels/${made.id}/restore`)).status).toBe(404);
  });

  it("restores and purges a group", async () => {
    const group = (await owner.call("POST", "/channel-groups", { name: "Archive" })).body;
    await owner.call("DELETE", `/channel-groups/${group.id}`);
    expect((await owner.call("GET", "/channel-groups/deleted")).body).toEqual([expect.objectContaining({ id: group.id, deletedChannelCount: 0 })]);
    expect((await owner.call("POST", `/channel-groups/${group.id}/restore`)).status).toBe(200);
    await owner.call("DELETE", `/channel-groups/${group.id}`);
    expect((await owner.call("DELETE", `/channel-groups/${group.id}/purge`)).status).toBe(200);
    expect((await owner.call("GET", "/channel-groups/deleted")).body).toEqual([]);
  });

  it("saves an arrangement and refuses an unknown channel", async () => {
    const groups = (await owner.call("GET", "/channel-groups")).body as { id: string }[];
    const channels = (await owner.call("GET", "/channels")).body as { id: string; groupId: string }[];
    const arrangement = [
      { id: groups[1].id, channelIds: channels.map((c) => c.id) },
      { id: groups[0].id, channelIds: [] },
    ];
    expect((await owner.call("PUT", "/channel-groups/arrangement", { groups: arrangement })).status).toBe(200);
    const after = (await owner.call("GET", "/channels")).body as { id: string; groupId: string; position: number }[];
    expect(after.every((c) => c.groupId === groups[1].id)).toBe(true);
    const bad = await owner.call("PUT", "/channel-groups/arrangement", { groups: [{ id: groups[0].id, channelIds: ["nope"] }] });
    expect(bad.status).toBe(400);
    expect(bad.body.error).toMatch(/channel/);
  });
});

describe("channel access", () => {
  it("a private channel shows to listed members and to holders of a listed role", async () => {
    server.chat.setRoles([{ id: "r1", name: "Mods" }]);
    const other = server.chat.createUser({ username: "rita" });
    server.chat.setMemberRoles(other.publicKey, ["r1"]);
    const channel = (await owner.call("POST", "/channels", { name: "staff" })).body;
    expect((await member.call("GET", `/channels/${channel.id}/access`)).status).toBe(403);
    const put = await owner.call("PUT", `/channels/${channel.id}/access`, {
      visibility: "private",
      defaultAccess: "view",
      entries: [
        { subjectType: "member", subjectId: member.publicKey, level: "react" },
        { subjectType: "role", subjectId: "r1", level: "full" },
      ],
    });
    expect(put.status).toBe(200);
    const seen = async (user: TestUser) => ((await user.call("GET", "/channels")).body as { id: string; access: string }[]).find((c) => c.id === channel.id);
    expect((await seen(member))?.access).toBe("react");
    expect((await seen(other))?.access).toBe("full");
    const read = (await owner.call("GET", `/channels/${channel.id}/access`)).body;
    expect(read).toEqual(expect.objectContaining({ visibility: "private", defaultAccess: "view", createdBy: owner.publicKey }));
    expect(read.entries).toHaveLength(2);
    const refused = await owner.call("PUT", `/channels/${channel.id}/access`, { visibility: "private", defaultAccess: "view", entries: [{ subjectType: "member", subjectId: "x", level: "full" }, { subjectType: "member", subjectId: "x", level: "view" }] });
    expect(refused.status).toBe(400);
  });
});
