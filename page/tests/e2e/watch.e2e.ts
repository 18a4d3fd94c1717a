// Two people in one watch-together channel in headless Chromium against the local community
// server, with the video player and its oEmbed service stood in for on 127.0.0.1: a link
// pasted by the controller starts the video for both, and a pause reaches the viewer's player.
import { createServer, type Server } from "node:http";
import { afterAll, beforeAll, expect, test } from "vitest";
import { startDevServer, type DevServer } from "./devServer";
import type { Browser, BrowserContext, Frame, Page } from "playwright-core";
import { startCommunityServer, type CommunityServer } from "../../../testing/community-server/server.mjs";
import type { BoardControls } from "../../../testing/community-server/canvas-embed.mjs";
import { launchBrowser } from "./browser";
import { listenOnLoopback } from "./loopback";

// A page at "/embed/<id>" speaking the player's frame messaging with a pretend clock.
const PLAYER_PAGE = `<!doctype html><html><body style="margin:0;background:#111;color:#eee">pretend player<script>
  window.commands = [];
  let state = -1, position = 0, startedAt = 0;
  const now = () => (state === 1 ? position + (performance.now() - startedAt) / 1000 : position);
  const send = (message) => parent.postMessage(JSON.stringify(message), "*");
  const info = () => send({ event: "infoDelivery", info: { currentTime: now(), playerState: state, duration: 300, muted: false } });
  window.addEventListener("message", (event) => {
    let message;
    try { message = JSON.parse(event.data); } catch { return; }
    if (message.event === "listening") { send({ event: "onReady" }); send({ event: "initialDelivery", info: { currentTime: 0, playerState: state, duration: 300 } }); return; }
    if (message.event !== "command") return;
    window.commands.push(message.func);
    if (message.func === "playVideo") { position = now(); state = 1; startedAt = performance.now(); }
    if (message.func === "pauseVideo") { position = now(); state = 2; }
    if (message.func === "seekTo") { position = message.args[0]; startedAt = performance.now(); }
    send({ event: "onStateChange", info: state });
    info();
  });
  setInterval(info, 250);
</script></body></html>`;

let standIn: Server;
let vite: DevServer;
let server: CommunityServer;
let browser: Browser;
const contexts: BrowserContext[] = [];
let harnessUrl = "";

beforeAll(async () => {
  standIn = createServer((req, res) => {
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    if (url.pathname.startsWith("/embed/")) {
      res.writeHead(200, { "content-type": "text/html" });
      res.end(PLAYER_PAGE);
    } else if (url.pathname === "/oembed") {
      res.writeHead(200, { "content-type": "application/json", "access-control-allow-origin": "*" });
      res.end(JSON.stringify({ title: "A song", author_name: "The band", author_url: "https://www.youtube.com/@band" }));
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  const standInOrigin = await listenOnLoopback(standIn);
  // The page reads the player's addresses from its build settings.
  process.env.VITE_LUMETTA_YOUTUBE_PLAYER_ORIGIN = standInOrigin;
  process.env.VITE_LUMETTA_YOUTUBE_OEMBED_URL = `${standInOrigin}/oembed`;

  server = await startCommunityServer();
  vite = await startDevServer();
  harnessUrl = `${vite.origin}/tests/e2e/fixtures/watchHarness.html`;
  browser = await launchBrowser();
});

afterAll(async () => {
  for (const context of contexts) await context.close();
  await browser?.close();
  await vite?.close();
  await server?.close();
  await new Promise((resolve) => standIn?.close(resolve));
});

async function openPage(): Promise<{ page: Page; key: string }> {
  const context = await browser.newContext({ viewport: { width: 1100, height: 760 } });
  contexts.push(context);
  const page = await context.newPage();
  await page.goto(harnessUrl);
  await page.waitForFunction(() => "watchHarness" in window);
  const key = await page.evaluate((url) => window.watchHarness.signIn(url), server.url);
  return { page, key };
}

const playerFrame = (page: Page): Frame | undefined => page.frames().find((frame) => frame.url().includes("/embed/"));
const commands = async (page: Page) => ((await playerFrame(page)?.evaluate(() => (window as unknown as { commands: string[] }).commands)) ?? []) as string[];

test("a controller's video and pause reach the viewer's player", async () => {
  const alice = await openPage();
  const bob = await openPage();
  server.chat.setOwner(alice.key, { username: "alice" });
  server.chat.model.addMember(bob.key, { username: "bob" }, "member");
  const admin = server.chat.createUser({ username: "carol", role: "admin" });
  const channelId = String((await admin.call("POST", "/channels", { name: "movies", type: "watch" })).body.id);
  server.chat.setChannelAccess(channelId, bob.key, "view");

  for (const { page } of [alice, bob]) {
    await page.evaluate(([url, id]) => window.watchHarness.mount(url, id, "movies"), [server.url, channelId] as const);
    await page.getByRole("button", { name: "Join" }).click();
  }
  await bob.page.getByText("Nothing is playing yet. Whoever controls this channel can start a video.").waitFor();
  await expect.poll(() => server.sockets(alice.key) + server.sockets(bob.key), { timeout: 10_000 }).toBe(2);

  // The pasted short link becomes the canonical watch link and starts the video for both.
  const input = alice.page.getByPlaceholder("Paste a YouTube link");
  await input.fill("https://youtu.be/dQw4w9WgXcQ");
  expect(await input.inputValue()).toBe("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
  await alice.page.getByRole("button", { name: "Watch", exact: true }).click();
  await bob.page.getByText("Playing · you are watching").waitFor({ timeout: 10_000 });
  for (const { page } of [alice, bob]) {
    await page.getByText("Connecting to the player…").waitFor({ state: "detached", timeout: 15_000 });
    await expect.poll(() => commands(page), { timeout: 10_000 }).toContain("playVideo");
  }
  await bob.page.getByText("A song · The band").waitFor();

  // Alice pauses for everyone; Bob's player is paused and the shared state says so.
  await alice.page.getByTestId("watch-stage").hover();
  await alice.page.getByRole("button", { name: "Pause for everyone" }).click();
  await bob.page.getByText("Paused · you are watching").waitFor({ timeout: 10_000 });
  await expect.poll(() => commands(bob.page), { timeout: 10_000 }).toContain("pauseVideo");
  expect((server.boards as BoardControls).watchState(channelId)).toMatchObject({ videoId: "dQw4w9WgXcQ", playing: false });
  // A viewer gets no controls for everyone.
  await bob.page.getByTestId("watch-stage").hover();
  expect(await bob.page.getByRole("button", { name: "Play for everyone" }).count()).toBe(0);
});
