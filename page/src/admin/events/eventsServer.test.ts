// @vitest-environment node
// The local server's events and custom emoji uploads.
import { describe, expect, it } from "vitest";
import { startRouteServer, type TestUser } from "../../core/api/testing/routeServer";

const { server, users: { owner, member }, general } = await startRouteServer({ owner: { username: "olga", role: "owner" }, member: { username: "max" } });

describe("events", () => {
  it("creates, lists upcoming with who may cancel, and cancels", async () => {
    const startsAt = Date.now() + 3_600_000;
    expect((await member.call("POST", "/events", { channelId: general, title: "x", description: "", startsAt })).status).toBe(403);
    expect((await owner.call("POST", "/events", { channelId: general, title: "Raid", description: "", startsAt: Date.now() - 1 })).status).toBe(400);
    expect((await owner.call("POST", "/events", { channelId: general, title: "Raid", description: "snacks", startsAt })).status).toBe(200);
    const seen = (await member.call("GET", "/events")).body;
    expect(seen).toEqual([expect.objectContaining({ title: "Raid", startsAt, channelName: "general", canCancel: false })]);
    expect((await member.call("DELETE", `/events/${seen[0].id}`)).status).toBe(403);
    expect((await owner.call("DELETE", `/events/${seen[0].id}`)).status).toBe(200);
    expect((await owner.call("GET", "/events")).body).toEqual([]);
  });
});

describe("custom emoji", () => {
  async function upload(user: TestUser, name: string, type = "image/webp") {
    const form = new FormData();
    form.append("name", name);
    const webp = new Uint8Array([...new TextEncoder().encode("RIFF"), 4, 0, 0, 0, ...new TextEncoder().encode("WEBPVP8 ")]);
    form.append("file", new Blob([webp], { type }), `${name}.webp`);
    const response = await fetch(`${server.url}/emojis`, { method: "POST", headers: { Authorization: `Bearer ${user.token}` }, body: form });
    return { status: response.status, body: await response.json() };
  }

  it("uploads with a valid name, serves the picture, refuses repeats and deletes", async () => {
    expect((await upload(member, "pog")).status).toBe(403);
    expect((await upload(owner, "Pog!")).body.error).toMatch(/lower-case/);
    expect((await upload(owner, "pog")).status).toBe(200);
    expect((await upload(owner, "pog")).body.error).toMatch(/exists/);
    const list = (await owner.call("GET", "/emojis?v=")).body;
    const emoji = list.emojis.find((e: { name: string }) => e.name === "pog");
    const picture = await fetch(server.url + emoji.url);
    expect(picture.headers.get("content-type")).toBe("image/webp");
    expect((await owner.call("GET", `/emojis?v=${list.version}`)).body).toEqual({ upToDate: true });
    expect((await owner.call("DELETE", `/emojis/${emoji.id}`)).status).toBe(200);
    expect((await owner.call("GET", "/emojis?v=")).body.emojis).toEqual([]);
  });
});
