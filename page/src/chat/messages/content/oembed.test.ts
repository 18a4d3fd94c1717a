import { createServer, type IncomingMessage, type Server } from "node:http";
import { afterAll, afterEach, beforeAll, describe, expect, test, vi } from "vitest";
import { fetchOembed, OEMBED_TIMEOUT_MS, oembedRequestUrl, setOembedEndpoints } from "./oembed";

// Stand-ins for the two services on the loopback address.
let server: Server;
let base = "";
const seen: string[] = [];
let answer: (req: IncomingMessage) => { status: number; body?: unknown } | "hang" = () => ({ status: 200, body: { title: "T" } });

beforeAll(async () => {
  server = createServer((req, res) => {
    seen.push(req.url ?? "");
    const result = answer(req);
    if (result === "hang") return;
    res.writeHead(result.status, { "content-type": "application/json" });
    res.end(JSON.stringify(result.body ?? {}));
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  base = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;
});
afterAll(() => {
  server.closeAllConnections();
  server.close();
});
afterEach(() => {
  vi.useRealTimers();
  seen.length = 0;
});

const fresh = () => setOembedEndpoints({ youtube: `${base}/yt`, spotify: `${base}/sp` });

describe("oEmbed", () => {
  test("asks the configured service with the encoded address and the JSON format", async () => {
    fresh();
    answer = () => ({ status: 200, body: { title: "A video", author_name: "Someone", thumbnail_url: "https://img.example/t.jpg" } });
    const info = await fetchOembed("youtube", "https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    expect(info).toEqual({ title: "A video", author: "Someone", thumbnail: "https://img.example/t.jpg" });
    expect(seen).toEqual([`/yt?url=${encodeURIComponent("https://www.youtube.com/watch?v=dQw4w9WgXcQ")}&format=json`]);
    expect(oembedRequestUrl("spotify", "https://open.spotify.com/track/x")).toBe(`${base}/sp?url=${encodeURIComponent("https://open.spotify.com/track/x")}`);
  });

  test("an answer is asked once; a failure is remembered too", async () => {
    fresh();
    answer = () => ({ status: 500 });
    expect(await fetchOembed("spotify", "https://open.spotify.com/track/a")).toBeNull();
    answer = () => ({ status: 200, body: { title: "Now it works" } });
    expect(await fetchOembed("spotify", "https://open.spotify.com/track/a")).toBeNull();
    expect(await fetchOembed("spotify", "https://open.spotify.com/track/b")).toEqual({ title: "Now it works", author: null, thumbnail: null });
    expect(seen).toHaveLength(2);
  });

  test("a thumbnail that is not an http address is dropped", async () => {
    fresh();
    answer = () => ({ status: 200, body: { title: "x", thumbnail_url: "javascript:alert(1)" } });
    expect((await fetchOembed("youtube", "https://youtu.be/aaaaaaaaaaa"))?.thumbnail).toBeNull();
  });

  test("gives up after 8 s", async () => {
    fresh();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    answer = () => "hang";
    const pending = fetchOembed("youtube", "https://youtu.be/bbbbbbbbbbb");
    let settled: unknown = "open";
    void pending.then((value) => (settled = value));
    while (seen.length === 0) await new Promise((resolve) => setImmediate(resolve));
    await vi.advanceTimersByTimeAsync(OEMBED_TIMEOUT_MS - 1);
    expect(settled).toBe("open");
    await vi.advanceTimersByTimeAsync(1);
    for (let i = 0; i < 100 && settled === "open"; i += 1) await new Promise((resolve) => setImmediate(resolve));
    expect(settled).toBeNull();
  });
});
