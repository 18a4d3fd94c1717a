// @vitest-environment node
// The local server's search family: message search with filters and paging, the GIF
// catalogue, and profile banners.
import { describe, expect, it } from "vitest";
import { startRouteServer } from "../../core/api/testing/routeServer";
import type { HistoryControls } from "../../../../testing/community-server/chat-history.mjs";

const { server, users: { ann, bob }, general } = await startRouteServer({ ann: { username: "ann", role: "admin" }, bob: { username: "bob" } });

(server.history as HistoryControls).seed(general, 40, { senderId: ann.publicKey, senderName: "ann", content: (n) => `report number ${n}` });
(server.history as HistoryControls).post(general, { senderId: bob.publicKey, senderName: "bob", content: "good morning all" });

type Answer = { results: { id: number; content: string; channelName: string }[]; hasMore: boolean; nextCursor: number | null; warnings: unknown[]; highlight: string[] };
const search = async (q: string, extra = "") => (await ann.call("GET", `/search?q=${encodeURIComponent(q)}&tz=0&limit=25${extra}`)).body as Answer;

describe("GET /search", () => {
  it("finds messages holding every word, newest first, in pages", async () => {
    const first = await search("report");
    expect(first.results).toHaveLength(25);
    expect(first.results[0]!.content).toBe("report number 40");
    expect(first.results[0]!.channelName).toBe("general");
    expect(first.hasMore).toBe(true);
    const second = await search("report", `&before=${first.nextCursor}`);
    expect(second.results).toHaveLength(15);
    expect(second.hasMore).toBe(false);
    expect(first.highlight).toEqual(["report"]);
  });

  it("filters by sender and phrase; warns about an unknown filter", async () => {
    expect((await search("from:bob")).results.map((r) => r.content)).toEqual(["good morning all"]);
    expect((await search('contains:"good morning"')).results).toHaveLength(1);
    expect((await search("color:red")).warnings).toEqual([{ filter: "color:red", message: "Unknown filter color:" }]);
  });
});

describe("GIFs", () => {
  it("pages trending and searches the catalogue", async () => {
    const trending = (await ann.call("GET", "/api/gifs/trending?page=3&per_page=20")).body as { results: unknown[]; hasMore: boolean };
    expect([trending.results.length, trending.hasMore]).toEqual([5, false]);
    const cats = (await ann.call("GET", "/api/gifs/search?q=cat&page=1&per_page=20")).body as { results: { altText: string }[] };
    expect(cats.results.every((g) => g.altText.startsWith("cat"))).toBe(true);
  });
});

describe("banners", () => {
  const PNG = "data:image/png;base64,iVBORw0KGgo=";
  const crop = { x: 0, y: 0.25, width: 1, height: 0.5 };

  it("a server banner shows in mode server; the mode decides what others see", async () => {
    const put = await bob.call("PUT", "/profile/banner", { scope: "server", image: PNG, crop });
    expect(put.status).toBe(200);
    let seen = (await ann.call("GET", `/members/${bob.publicKey}/banner`)).body as { banner: string | null; mode: string };
    expect(seen.mode).toBe("server");
    expect(seen.banner).toMatch(/\/banners\/\d+\.png$/);
    await bob.call("PATCH", "/profile/banner", { mode: "none" });
    seen = (await ann.call("GET", `/members/${bob.publicKey}/banner`)).body as { banner: string | null; mode: string };
    expect(seen).toMatchObject({ banner: null, mode: "none" });
  });

  it.each([
    ["a picture that is not a data URL", { scope: "global", image: "https://x/y.png", crop }],
    ["a crop outside the picture", { scope: "global", image: PNG, crop: { ...crop, x: 1.5 } }],
    ["an unknown scope", { scope: "both", image: PNG, crop }],
  ])("refuses %s", async (_name, body) => {
    expect((await bob.call("PUT", "/profile/banner", body)).status).toBe(400);
  });

  it("removing a member's banner needs remove_banners", async () => {
    expect((await bob.call("DELETE", `/members/${ann.publicKey}/banner`)).status).toBe(403);
    expect((await ann.call("DELETE", `/members/${bob.publicKey}/banner`)).status).toBe(200);
  });
});
