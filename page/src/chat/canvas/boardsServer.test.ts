// @vitest-environment node
// The local server's boards, web pages and watch state, which the browser tests stand on.
import { describe, expect, test } from "vitest";
import { startRouteServer } from "../../core/api/testing/routeServer";

const { server, users: { admin, viewer } } = await startRouteServer({ admin: { username: "adam", role: "admin" }, viewer: { username: "vera" } });

const note = { kind: "text", x: 0, y: 0, w: 220, h: 140, text: "", color: "blue" };

describe("boards", () => {
  test("changes are stamped later each time; view-only members are refused", async () => {
    const board = (await admin.call("POST", "/channels", { name: "board", type: "canvas" })).body;
    server.chat.setChannelAccess(board.id, viewer.publicKey, "view");
    const added = (await admin.call("POST", `/channels/${board.id}/canvas/items`, note)).body;
    const moved = (await admin.call("PATCH", `/channels/${board.id}/canvas/items/${added.id}`, { x: 10, y: 20 })).body;
    expect(moved).toMatchObject({ x: 10, y: 20, color: "blue" });
    expect(moved.updatedAt).toBeGreaterThan(added.updatedAt);
    expect((await viewer.call("GET", `/channels/${board.id}/canvas`)).body).toMatchObject({ canEdit: false, items: [{ id: added.id }] });
    expect((await viewer.call("PATCH", `/channels/${board.id}/canvas/items/${added.id}`, { x: 0, y: 0 })).status).toBe(403);
  });

  test.each([
    [{ ...note, x: 100_001 }, 400],
    [{ ...note, w: 23 }, 400],
    [{ kind: "image", x: 0, y: 0, w: 100, h: 100, imageUrl: "https://elsewhere.example/a.png" }, 400],
    [{ ...note, kind: "video" }, 400],
  ])("an item %j is refused", async (item, status) => {
    const board = (await admin.call("POST", "/channels", { name: "b", type: "canvas" })).body;
    expect((await admin.call("POST", `/channels/${board.id}/canvas/items`, item)).status).toBe(status);
  });

  test("the 501st item is refused", async () => {
    const board = (await admin.call("POST", "/channels", { name: "full", type: "canvas" })).body;
    for (let n = 0; n < 500; n += 1) await admin.call("POST", `/channels/${board.id}/canvas/items`, note);
    const refused = await admin.call("POST", `/channels/${board.id}/canvas/items`, note);
    expect(refused).toEqual({ status: 409, body: { error: "This canvas is full." } });
  });
});

describe("web pages and watch channels", () => {
  test("the address given at creation is shown until changed; unsafe addresses are refused", async () => {
    const page = (await admin.call("POST", "/channels", { name: "map", type: "embed", embedUrl: " https://map.example/live " })).body;
    expect((await viewer.call("GET", `/channels/${page.id}/embed`)).body).toEqual({ url: "https://map.example/live", canEdit: false });
    expect((await admin.call("PUT", `/channels/${page.id}/embed`, { url: "http://10.0.0.1/" })).body).toEqual({ error: "Only https:// pages can be shown." });
    expect((await admin.call("PUT", `/channels/${page.id}/embed`, { url: "https://u:p@x.example/" })).status).toBe(400);
    expect((await viewer.call("PUT", `/channels/${page.id}/embed`, { url: "https://x.example/" })).status).toBe(403);
    expect((await admin.call("PUT", `/channels/${page.id}/embed`, { url: "http://localhost:8080/" })).body).toEqual({ url: "http://localhost:8080/" });
  });

  test("watch actions replace the shared state; a voice pairing takes a voice channel", async () => {
    const watch = (await admin.call("POST", "/channels", { name: "tv", type: "watch" })).body;
    expect((await admin.call("POST", `/channels/${watch.id}/watch`, { action: "load", videoId: "nope" })).status).toBe(400);
    await admin.call("POST", `/channels/${watch.id}/watch`, { action: "load", videoId: "dQw4w9WgXcQ" });
    const paused = (await admin.call("POST", `/channels/${watch.id}/watch`, { action: "pause", positionMs: 4_200.4 })).body;
    expect(paused.state).toMatchObject({ videoId: "dQw4w9WgXcQ", playing: false, positionMs: 4_200 });
    expect(typeof paused.serverNow).toBe("number");
    const text = (await admin.call("POST", "/channels", { name: "chat" })).body;
    expect((await admin.call("PUT", `/channels/${watch.id}/watch/voice`, { voiceChannelId: text.id })).status).toBe(400);
    const voice = (await admin.call("POST", "/channels", { name: "call", type: "voice" })).body;
    expect((await admin.call("PUT", `/channels/${watch.id}/watch/voice`, { voiceChannelId: voice.id })).status).toBe(200);
    expect((await viewer.call("GET", `/channels/${watch.id}/watch`)).body).toMatchObject({ voiceChannelId: voice.id, canPairVoice: false, canControl: true });
  });
});
