// The main screen in headless Chromium against the local community server: joining with the
// owner token, the channel list from the network and then from the cache, a second user's
// live events, unread counting, and one reload for several quick reconnects.
import { afterAll, beforeAll, expect, test } from "vitest";
import { startDevServer, type DevServer } from "./devServer";
import type { Browser, Page } from "playwright-core";
import { WebSocket } from "ws";
import { startCommunityServer, type CommunityServer } from "../../../testing/community-server/server.mjs";
import { launchBrowser } from "./browser";

const TIMING = { heartbeatMs: 1_000, deadAfterMs: 5_000, watchdogMs: 250, probeTimeoutMs: 500, backoffBaseMs: 60, backoffMaxMs: 120 };

let vite: DevServer;
let server: CommunityServer;
let browser: Browser;
let pageUrl: string;

beforeAll(async () => {
  server = await startCommunityServer();
  vite = await startDevServer();
  pageUrl = `${vite.origin}/`;
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await vite?.close();
  await server?.close();
});

async function until(what: string, check: () => boolean | Promise<boolean>, timeoutMs = 15_000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

const channelNames = (page: Page) => page.locator('[data-testid="channel-row"]').allInnerTexts();
const hasChannel = async (page: Page, name: string) => (await channelNames(page)).some((text) => text.trim() === name);
const memberGroups = (page: Page) =>
  page.$$eval('[data-testid="member-group"]', (groups) =>
    groups.map((group) => ({
      title: group.firstElementChild?.textContent ?? "",
      keys: [...group.querySelectorAll('[data-testid="member-row"]')].map((row) => row.getAttribute("data-public-key")),
    })),
  );
const rowOf = (page: Page, name: string) => page.locator('[data-testid="channel-row"]', { hasText: name });

async function onboard(page: Page) {
  await page.goto(pageUrl);
  await page.getByText("Create New Identity").waitFor({ timeout: 60_000 });
  await page.getByText("Create New Identity").click();
  await page.getByPlaceholder("Username...").fill("e2e-main");
  await page.getByText("Next").click();
  await page.getByPlaceholder("Passphrase...", { exact: true }).fill("correct horse");
  await page.getByPlaceholder("Confirm passphrase...").fill("correct horse");
  const download = page.waitForEvent("download");
  await page.getByText("Create Identity").click();
  await download;
  await page.getByTestId("main-screen").waitFor();
  return page.evaluate(() => JSON.parse(localStorage.getItem("lumetta-identity") ?? "{}").publicKey as string);
}

test("join, channel list, live events, cache and reconnects", async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  await context.addInitScript((timing) => {
    (globalThis as { __LUMETTA_WS_TIMING__?: unknown }).__LUMETTA_WS_TIMING__ = timing;
  }, TIMING);
  const page = await context.newPage();
  const me = await onboard(page);

  // The server has no owner yet: the dialog asks for the token printed by the server.
  await page.getByRole("button", { name: "Add new server" }).click();
  await page.getByPlaceholder("Server name...").fill("Local Test");
  await page.getByPlaceholder("chat.example.org or 192.168.1.10:4000").fill(server.url.replace("http://", "") + "/");
  await page.getByRole("button", { name: "Add Server" }).click();
  await page.getByText("Owner Token Required").waitFor();
  await page.getByPlaceholder("Owner token...").fill(server.chat.ownerToken);
  await page.getByRole("button", { name: "Claim Ownership" }).click();

  await until("the channels from the network", async () => (await hasChannel(page, "general")) && (await hasChannel(page, "Lounge")));
  expect(server.chat.model.members.get(me)?.role).toBe("owner");
  expect((await page.locator('[data-testid="group-header"]').allInnerTexts()).map((t) => t.trim())).toEqual(["TEXT CHANNELS", "VOICE CHANNELS"]);
  await until("my socket", () => server.sockets(me) === 1);

  // A second user joins, comes online and reshapes the channel list.
  const bob = server.chat.createUser({ username: "bob", role: "admin" });
  await until("bob listed offline", async () =>
    (await memberGroups(page)).some((group) => group.title.startsWith("Offline") && group.keys.includes(bob.publicKey)),
  );
  const bobSocket = new WebSocket(`${server.url.replace("http", "ws")}/ws?token=${encodeURIComponent(bob.token)}`);
  await until("bob online", async () =>
    (await memberGroups(page)).some((group) => group.title === "Online — 2" && group.keys.includes(bob.publicKey)),
  );

  const created = await bob.call("POST", "/channels", { name: "news", groupId: "g1" });
  expect(created.status).toBe(200);
  await until("the new channel", () => hasChannel(page, "news"));
  await bob.call("PATCH", `/channels/${created.body.id}`, { name: "updates" });
  await until("the renamed channel", async () => (await hasChannel(page, "updates")) && !(await hasChannel(page, "news")));

  // Unread counting: a message elsewhere marks the channel, the same id again changes nothing.
  const message = { type: "NEW_MESSAGE", channelId: created.body.id, senderId: bob.publicKey, content: "hi" };
  server.push({ ...message, id: 501 }, me);
  server.push({ ...message, id: 501 }, me);
  await until("the unread dot", async () => (await rowOf(page, "updates").locator('[data-testid="unread-dot"]').count()) === 1);
  server.push({ ...message, id: 502, mentionedPublicKeys: [me] }, me);
  server.push({ ...message, id: 502, mentionedPublicKeys: [me] }, me);
  await until("one mention", async () => (await rowOf(page, "updates").locator('[data-testid="mention-badge"]').allInnerTexts()).join() === "1");
  await rowOf(page, "updates").click();
  await until("read on opening", async () => (await rowOf(page, "updates").locator('[data-testid="mention-badge"]').count()) === 0);
  await until("the read reported", () => server.chat.model.readStateOf(me).get(created.body.id)?.mentionCount === 0);

  await bob.call("DELETE", `/channels/${created.body.id}`);
  await until("the deleted channel gone", async () => !(await hasChannel(page, "updates")));
  expect(await page.locator('[data-testid="channel-row"][aria-current="true"]').innerText()).toContain("general");

  bobSocket.close();
  await until("bob offline", async () =>
    (await memberGroups(page)).some((group) => group.title === "Offline — 1" && group.keys.includes(bob.publicKey)),
  );

  // Three reconnects within 2 s reload the server once.
  await new Promise((resolve) => setTimeout(resolve, 200));
  server.resetCounts();
  const started = Date.now();
  for (let drop = 1; drop <= 3; drop += 1) {
    server.closeSockets(1006, me);
    await until(`reconnect ${drop}`, () => server.requests("GET /ws") === drop && server.sockets(me) === 1);
  }
  expect(Date.now() - started).toBeLessThan(1_500);
  await new Promise((resolve) => setTimeout(resolve, 400));
  expect(server.requests("GET /channels")).toBe(1);
  expect(server.requests("GET /channel-groups")).toBe(1);
  expect(server.requests("GET /members")).toBe(0);
  await new Promise((resolve) => setTimeout(resolve, Math.max(0, 2_100 - (Date.now() - started))));
  server.closeSockets(1006, me);
  await until("a reload after 2 s", () => server.requests("GET /channels") === 2);

  // After a reload the cached channels show although the server refuses to answer.
  server.force("GET /channels", { status: 503 });
  server.force("GET /channel-groups", { status: 503 });
  await page.reload();
  // Vite may still be preparing a dependency the first run discovered.
  await page.getByTestId("main-screen").waitFor({ timeout: 60_000 });
  await until("the cached channels", async () => (await hasChannel(page, "general")) && (await hasChannel(page, "Lounge")));
  await until("the refused requests", () => server.requests("GET /channels") >= 3);
  expect(await hasChannel(page, "updates")).toBe(false);
  server.clearFaults();
  await context.close();
});
