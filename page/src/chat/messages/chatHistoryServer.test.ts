// @vitest-environment node
// The local server's history family: paging, edits and their history, deletions, reactions,
// media only with the session token, the picture proxy and the oEmbed stand-ins.
import { describe, expect, it } from "vitest";
import WebSocket from "ws";
import { startRouteServer, type TestUser } from "../../core/api/testing/routeServer";
import type { HistoryControls } from "../../../../testing/community-server/chat-history.mjs";

const { server, users: { ann, bob }, general } = await startRouteServer({ ann: { username: "ann" }, bob: { username: "bob" } });
const history = () => server.history as HistoryControls;
const END = Date.UTC(2025, 0, 1);

history().seed(general, 250, { senderId: ann.publicKey, senderName: "ann", endAt: END });

const page = async (query = "") => (await ann.call("GET", `/chat-history?channel=${encodeURIComponent(general)}${query}`)).body as { id: number; content: string; timestamp: string }[];
const contents = (list: { content: string }[]) => [list[0]?.content, list.at(-1)?.content, list.length];

describe("GET /chat-history", () => {
  it("answers pages of 100: latest, before, since and around", async () => {
    const latest = await page();
    expect(contents(latest)).toEqual(["message 151", "message 250", 100]);
    expect(contents(await page(`&before=${encodeURIComponent(latest[0]!.timestamp)}`))).toEqual(["message 51", "message 150", 100]);
    expect(contents(await page(`&since=${encodeURIComponent(latest[49]!.timestamp)}`))).toEqual(["message 201", "message 250", 50]);
    const target = latest[0]!.id - 100;
    const around = await page(`&around=${target}`);
    expect(around).toHaveLength(100);
    expect(around.findIndex((m) => m.id === target)).toBe(50);
    expect(await page("&around=999999")).toEqual([]);
    expect((await ann.call("GET", `/chat-history?channel=${general}&before=nonsense`)).status).toBe(400);
  });

  it("needs a token", async () => {
    const response = await fetch(`${server.url}/chat-history?channel=${general}`);
    expect(response.status).toBe(401);
  });
});

describe("changes", () => {
  function openSocket(user: TestUser): Promise<{ frames: Record<string, unknown>[]; socket: WebSocket }> {
    const socket = new WebSocket(`${server.url.replace("http", "ws")}/ws?token=${encodeURIComponent(user.token)}`);
    const frames: Record<string, unknown>[] = [];
    socket.on("message", (data) => frames.push(JSON.parse(String(data))));
    return new Promise((resolve) => socket.on("open", () => resolve({ frames, socket })));
  }
  const until = async (condition: () => boolean) => {
    for (let i = 0; i < 200 && !condition(); i += 1) await new Promise((r) => setTimeout(r, 10));
    expect(condition()).toBe(true);
  };

  it("an edit by its sender keeps the earlier version and reaches the channel", async () => {
    const { frames, socket } = await openSocket(bob);
    const id = (await page()).at(-1)!.id;
    expect((await bob.call("PATCH", `/messages/${id}`, { content: "stolen" })).status).toBe(403);
    expect((await ann.call("PATCH", `/messages/${id}`, { content: " second " })).status).toBe(200);
    await ann.call("PATCH", `/messages/${id}`, { content: "third" });
    await until(() => frames.filter((f) => f.type === "MESSAGE_EDITED").length === 2);
    expect(frames.at(-1)).toEqual(expect.objectContaining({ type: "MESSAGE_EDITED", id, channelId: general, content: "third" }));
    const edits = (await ann.call("GET", `/messages/${id}/edits`)).body.edits;
    expect(edits.map((e: { content: string }) => e.content)).toEqual(["second", "message 250"]);
    socket.close();
  });

  it("reactions toggle per user; deletion by others needs the permission", async () => {
    const { frames, socket } = await openSocket(ann);
    const id = (await page()).at(-2)!.id;
    await bob.call("POST", `/messages/${id}/react`, { emoji: "👍" });
    await ann.call("POST", `/messages/${id}/react`, { emoji: "👍" });
    const third = await bob.call("POST", `/messages/${id}/react`, { emoji: "👍" });
    expect(third.body.reactions).toEqual([{ emoji: "👍", count: 1, users: [ann.publicKey] }]);
    await until(() => frames.filter((f) => f.type === "REACTION_UPDATED").length === 3);
    expect(frames.filter((f) => f.type === "REACTION_UPDATED").map((f) => f.action)).toEqual(["add", "add", "remove"]);

    expect((await bob.call("DELETE", `/messages/${id}`)).status).toBe(403);
    expect((await ann.call("DELETE", `/messages/${id}`)).status).toBe(200);
    await until(() => frames.some((f) => f.type === "MESSAGE_DELETED" && f.id === id));
    const deleted = (await page()).find((m) => m.id === id) as { deletedAt?: string; content: string };
    expect(deleted.deletedAt).toBeTruthy();
    expect(deleted.content).toBe("");
    socket.close();
  });
});

describe("media", () => {
  it("serves stored media to a signed-in page only", async () => {
    const path = history().addMedia("pic.png", "image/png", "PNGDATA");
    expect((await fetch(server.url + path)).status).toBe(401);
    const response = await fetch(server.url + path, { headers: { Authorization: `Bearer ${ann.token}` } });
    expect(response.headers.get("content-type")).toBe("image/png");
    expect(await response.text()).toBe("PNGDATA");
  });

  it("the proxy needs the token in its address and hands out only registered pictures", async () => {
    history().addRemotePicture("https://pics.example/cat.png", "image/png", "CAT");
    const proxy = (address: string, token?: string) =>
      fetch(`${server.url}/proxy-image?url=${encodeURIComponent(address)}${token ? `&token=${encodeURIComponent(token)}` : ""}`);
    expect((await proxy("https://pics.example/cat.png")).status).toBe(401);
    expect(await (await proxy("https://pics.example/cat.png", ann.token)).text()).toBe("CAT");
    expect((await proxy("https://pics.example/dog.png", ann.token)).status).toBe(404);
  });

  it("the oEmbed stand-ins answer what a test set, without a token", async () => {
    history().setOembed("youtube", "https://www.youtube.com/watch?v=dQw4w9WgXcQ", { title: "Song", author_name: "Artist" });
    const answer = await fetch(`${server.url}/oembed/youtube?url=${encodeURIComponent("https://www.youtube.com/watch?v=dQw4w9WgXcQ")}&format=json`);
    expect(await answer.json()).toEqual({ title: "Song", author_name: "Artist" });
    expect((await fetch(`${server.url}/oembed/spotify?url=x`)).status).toBe(404);
    expect(history().oembedRequests()).toHaveLength(2);
  });
});
