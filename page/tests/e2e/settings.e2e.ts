// The settings dialog in headless Chromium against the local community server: the sections
// a plain browser shows, a nickname saved on the server, the font, the profile editor's
// banner status from the server, and closing with Escape. Also the emoji picker's drawn rows
// and the message search panel against the same server.
import { afterAll, beforeAll, expect, test } from "vitest";
import { startDevServer, type DevServer } from "./devServer";
import type { Browser } from "playwright-core";
import { startCommunityServer, type CommunityServer } from "../../../testing/community-server/server.mjs";
import { launchBrowser } from "./browser";

// A 96 by 96 PNG with a palette.
const PNG_96 =
  "iVBORw0KGgoAAAANSUhEUgAAAGAAAABgCAMAAADVRocKAAAABlBMVEVYZfL///84uTNWAAAANUlEQVR42u3NsQ0AAAQAMP5/2iqxmGkfaAQAAEvZCQQCgUAgEAgEAoFgHQwCgUBwJAAAeKEAgl0DTj1LVlsAAAAASUVORK5CYII=";

let vite: DevServer;
let server: CommunityServer;
let browser: Browser;
let harnessUrl: string;

beforeAll(async () => {
  server = await startCommunityServer();
  vite = await startDevServer();
  harnessUrl = `${vite.origin}/tests/e2e/fixtures/settingsHarness.html`;
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await vite?.close();
  await server?.close();
});

test("sections, a nickname on the server, the font and Escape", async () => {
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  const page = await context.newPage();
  await page.goto(harnessUrl);
  await page.waitForFunction(() => "settingsHarness" in window, undefined, { timeout: 60_000 });
  const key = await page.evaluate((url) => window.settingsHarness.signIn(url), server.url);
  server.chat.setOwner(key, { username: "e2e-settings" });
  await page.evaluate(([url, k]) => window.settingsHarness.start(url, k), [server.url, key] as const);
  await page.evaluate(() => window.settingsHarness.openSettings());

  const dialog = page.getByRole("dialog", { name: "Settings" });
  await dialog.waitFor();
  const side = dialog.getByRole("navigation");
  expect(await side.getByRole("button").allInnerTexts()).toEqual(["Account", "Devices", "Notifications", "Appearance", "Extensions", "General", "About"]);

  // The nickname row for the joined server; saving goes to the server and into the store.
  const row = dialog.getByTestId("nickname-row");
  await row.getByRole("button", { name: "Edit" }).click();
  await row.getByRole("textbox").fill("  Captain  ");
  await row.getByRole("button", { name: "Save" }).click();
  await row.getByText("Captain").waitFor();
  expect(await page.evaluate(([url, k]) => window.settingsHarness.nickname(url, k), [server.url, key] as const)).toBe("Captain");
  expect(server.requests("PATCH /members/nickname")).toBe(1);

  await side.getByRole("button", { name: "Appearance" }).click();
  await dialog.getByRole("button", { name: "Poppins" }).click();
  expect(await page.evaluate(() => window.settingsHarness.appFont())).toBe("poppins");

  await side.getByRole("button", { name: "About" }).click();
  await dialog.getByText("2.14.0").waitFor();
  expect(await dialog.getByText("—").count()).toBe(1);

  // The profile editor opened from the account section, with the banner editor's server call.
  await side.getByRole("button", { name: "Account" }).click();
  await dialog.getByRole("button", { name: "Edit", exact: true }).first().click();
  const editor = page.getByRole("dialog", { name: "Edit Profile" });
  await editor.waitFor();
  await editor.getByText("No banner").waitFor();
  expect(server.requests(`GET /members/${key}/banner`)).toBeGreaterThanOrEqual(1);
  // An own banner on this server: the chooser opens, the picture is framed and uploaded.
  await editor.getByRole("button", { name: "Local" }).click();
  const chooser = page.waitForEvent("filechooser");
  await editor.getByRole("button", { name: "Own banner here" }).click();
  await (await chooser).setFiles({ name: "banner.png", mimeType: "image/png", buffer: Buffer.from(PNG_96, "base64") });
  await editor.getByText("Drag the picture to frame it.").waitFor();
  const frame = editor.getByTestId("banner-frame");
  await frame.focus();
  await page.keyboard.press("ArrowDown");
  await editor.getByRole("button", { name: "+" }).click();
  await editor.getByRole("button", { name: "Use this" }).click();
  await editor.getByRole("status").filter({ hasText: "Saved." }).waitFor();
  const stored = (server.search as { banner(k: string): { server: string | null; mode: string } }).banner(key);
  expect(stored.mode).toBe("server");
  expect(stored.server).toMatch(/\/banners\/\d+\.png$/);
  await editor.getByPlaceholder("New username...").fill("renamed");
  await editor.getByRole("button", { name: "Save" }).click();
  expect(await page.evaluate(() => window.settingsHarness.profileChanges())).toEqual(["renamed"]);

  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
  expect(await page.evaluate(() => window.settingsHarness.settingsOpen())).toBe(false);
  await context.close();
});

test("the emoji picker draws only rows near the view and jumps to a category", async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  const page = await context.newPage();
  await page.goto(harnessUrl);
  await page.waitForFunction(() => "settingsHarness" in window, undefined, { timeout: 60_000 });
  await page.evaluate(() => void window.settingsHarness.showEmojiButton());
  await page.getByRole("button", { name: "Emoji" }).click();
  const picker = page.getByTestId("emoji-picker");
  await picker.waitFor();
  const box = await picker.boundingBox();
  expect([box!.width, box!.height]).toEqual([332, 400]);
  const cells = () => picker.locator(".lm-emoji-cell").count();
  expect(await cells()).toBeGreaterThan(0);
  expect(await cells()).toBeLessThan(400);

  await picker.getByRole("button", { name: "Flags", exact: true }).click();
  await picker.getByRole("button", { name: "chequered flag" }).waitFor();
  expect(await picker.getByRole("button", { name: "Flags", exact: true }).getAttribute("data-active")).toBe("true");

  await picker.getByPlaceholder("Search emoji…").fill("thumbs up");
  await picker.getByPlaceholder("Search emoji…").press("Enter");
  await picker.waitFor({ state: "detached" });
  expect(await page.evaluate(() => window.settingsHarness.picked)).toEqual(["👍"]);
  await context.close();
});

test("message search: completion, hits with their highlight, more pages and opening a hit", async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
  const page = await context.newPage();
  await page.goto(harnessUrl);
  await page.waitForFunction(() => "settingsHarness" in window, undefined, { timeout: 60_000 });
  const key = await page.evaluate((url) => window.settingsHarness.signIn(url), server.url);
  server.chat.setOwner(key, { username: "searcher" });
  const bob = server.chat.createUser({ username: "bob" });
  const channels = (await bob.call("GET", "/channels")).body as { id: string; name: string }[];
  const general = channels.find((c) => c.name === "general")!.id;
  const history = server.history as { seed(id: string, n: number, o: object): unknown };
  history.seed(general, 30, { senderId: bob.publicKey, senderName: "bob", content: (n: number) => `weekly report ${n}` });
  await page.evaluate((url) => window.settingsHarness.showSearch(url), server.url);

  const panel = page.getByTestId("search-panel");
  const input = panel.getByPlaceholder("Search messages");
  await input.fill("from:b");
  await panel.getByRole("option", { name: "bob" }).waitFor();
  await input.press("Tab");
  expect(await input.inputValue()).toBe("from:bob ");
  await input.pressSequentially("report");
  await panel.getByTestId("search-result").first().waitFor();
  expect(await panel.getByTestId("search-result").count()).toBe(25);
  expect(await panel.locator("mark").first().innerText()).toBe("report");

  await panel.getByRole("button", { name: "Load more" }).click();
  await until(async () => (await panel.getByTestId("search-result").count()) === 30);
  await panel.getByTestId("search-result").first().click();
  expect(await page.evaluate(() => window.settingsHarness.opened)).toHaveLength(1);
  await context.close();
});

async function until(check: () => Promise<boolean>, timeoutMs = 10_000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error("timed out");
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}
