// Two people on one canvas in headless Chromium against the local community server: a note
// written on one page and a picture pinned on the other appear on both, and a move follows.
import { afterAll, beforeAll, expect, test } from "vitest";
import { startDevServer, type DevServer } from "./devServer";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { startCommunityServer, type CommunityServer } from "../../../testing/community-server/server.mjs";
import type { BoardControls } from "../../../testing/community-server/canvas-embed.mjs";
import { launchBrowser } from "./browser";

// A 2 by 2 red PNG.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP8z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==",
  "base64",
);

let vite: DevServer;
let server: CommunityServer;
let browser: Browser;
const contexts: BrowserContext[] = [];
let harnessUrl = "";

beforeAll(async () => {
  server = await startCommunityServer();
  vite = await startDevServer();
  harnessUrl = `${vite.origin}/tests/e2e/fixtures/canvasHarness.html`;
  browser = await launchBrowser();
});

afterAll(async () => {
  for (const context of contexts) await context.close();
  await browser?.close();
  await vite?.close();
  await server?.close();
});

async function openPage(): Promise<{ page: Page; key: string }> {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  contexts.push(context);
  const page = await context.newPage();
  await page.goto(harnessUrl);
  await page.waitForFunction(() => "canvasHarness" in window);
  const key = await page.evaluate((url) => window.canvasHarness.signIn(url), server.url);
  return { page, key };
}

const boards = () => server.boards as BoardControls;

test("two pages share a board and see each other's changes", async () => {
  const alice = await openPage();
  const bob = await openPage();
  server.chat.setOwner(alice.key, { username: "alice" });
  server.chat.model.addMember(bob.key, { username: "bob" }, "member");
  const admin = server.chat.createUser({ username: "carol", role: "admin" });
  const created = await admin.call("POST", "/channels", { name: "plans", type: "canvas" });
  const channelId = String(created.body.id);

  for (const { page } of [alice, bob]) {
    await page.evaluate(([url, id]) => window.canvasHarness.mount(url, id, "plans"), [server.url, channelId] as const);
    await page.getByText("Nothing is pinned yet. Double-click to add a note, or paste or drop a picture.").waitFor();
    // Both sockets are open before anything is changed.
  }
  await expect.poll(() => server.sockets(alice.key) + server.sockets(bob.key), { timeout: 10_000 }).toBe(2);

  // Alice writes a note; Bob sees it.
  await alice.page.getByRole("application", { name: "Canvas plans" }).dblclick({ position: { x: 500, y: 300 } });
  const editor = alice.page.getByRole("textbox", { name: "Note text" });
  await editor.waitFor();
  await editor.fill("Bring snacks");
  await editor.press("Escape");
  await bob.page.locator('[data-testid="canvas-item"]', { hasText: "Bring snacks" }).waitFor({ timeout: 10_000 });
  expect(boards().items(channelId)).toMatchObject([{ kind: "text", text: "Bring snacks" }]);

  // Bob moves it 100 screen pixels to the right; Alice's copy follows.
  const noteOnAlice = alice.page.locator('[data-testid="canvas-item"]', { hasText: "Bring snacks" });
  const leftBefore = (await noteOnAlice.boundingBox())!.x;
  const noteOnBob = bob.page.locator('[data-testid="canvas-item"]', { hasText: "Bring snacks" });
  const box = (await noteOnBob.boundingBox())!;
  await bob.page.mouse.move(box.x + 40, box.y + 40);
  await bob.page.mouse.down();
  await bob.page.mouse.move(box.x + 90, box.y + 40, { steps: 4 });
  await bob.page.mouse.move(box.x + 140, box.y + 40, { steps: 4 });
  await bob.page.mouse.up();
  await expect.poll(async () => Math.round((await noteOnAlice.boundingBox())!.x - leftBefore), { timeout: 10_000 }).toBe(100);

  // Bob pins a picture from the file chooser; Alice sees it drawn from the server's copy.
  await bob.page.locator('[data-testid="canvas-file-chooser"]').setInputFiles({ name: "red.png", mimeType: "image/png", buffer: PNG });
  const pictureOnAlice = alice.page.locator('[data-testid="canvas-item"][data-kind="image"] img');
  await pictureOnAlice.waitFor({ timeout: 10_000 });
  expect(await pictureOnAlice.getAttribute("src")).toMatch(/^blob:/);
  const picture = boards().items(channelId).find((item) => item.kind === "image")!;
  // A 2 by 2 picture is never enlarged past its sides' lower limit.
  expect(picture).toMatchObject({ w: 24, h: 24 });
});
