// The message view in headless Chromium against the local community server: cached rows before
// the network, older pages without the view jumping, the rendering window over thousands of
// messages in both directions, jumps, live edits and a link card from the oEmbed stand-in.
import { afterAll, beforeAll, beforeEach, describe, expect, test } from "vitest";
import { startDevServer, type DevServer } from "./devServer";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { startCommunityServer, type CommunityServer, type TestUser } from "../../../testing/community-server/server.mjs";
import type { HistoryControls } from "../../../testing/community-server/chat-history.mjs";
import { launchBrowser } from "./browser";

let vite: DevServer;
let server: CommunityServer;
let browser: Browser;
let harnessUrl: string;
let context: BrowserContext;
let page: Page;
let bob: TestUser;
let channelId = "";
let selfKey = "";
const history = () => server.history as HistoryControls;

beforeAll(async () => {
  vite = await startDevServer();
  harnessUrl = `${vite.origin}/tests/e2e/fixtures/messagesHarness.html`;
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await vite?.close();
  await server?.close();
});

// Each test gets a fresh server, a fresh browser context and a new channel.
beforeEach(async () => {
  await context?.close();
  await server?.close();
  server = await startCommunityServer();
  bob = server.chat.createUser({ username: "bob", role: "admin" });
  context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  page = await context.newPage();
  await page.goto(harnessUrl);
  await page.waitForFunction(() => "messagesHarness" in window);
  selfKey = await page.evaluate((url) => window.messagesHarness.signIn(url), server.url);
  server.chat.setOwner(selfKey, { username: "harness" });
  const created = await bob.call("POST", "/channels", { name: `c${Date.now()}`, type: "text" });
  channelId = String(created.body.id ?? created.body.channel?.id);
  expect(channelId).not.toBe("undefined");
});

const channel = () => ({ id: channelId, name: "history", type: "text" as const, position: 0 });
const mount = () => page.evaluate(([url, ch]) => window.messagesHarness.mount(url, ch), [server.url, channel()] as const);
const rowCount = () => page.locator(".message-row").count();
const scroller = () => page.locator('[data-testid="message-scroller"]');
const firstRowId = () => page.evaluate(() => document.querySelector<HTMLElement>(".message-row")?.dataset.messageId ?? null);
const lastRowId = () => page.evaluate(() => [...document.querySelectorAll<HTMLElement>(".message-row")].at(-1)?.dataset.messageId ?? null);

const until = async (fn: () => Promise<boolean>, what: string, timeoutMs = 10_000) => {
  const start = Date.now();
  while (!(await fn())) {
    if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
};

describe("message view", () => {
  test("a channel with cached rows appears before any network answer", async () => {
    const seeded = history().seed(channelId, 300, { senderId: bob.publicKey, senderName: "bob" });
    await page.evaluate(([url, id, list]) => window.messagesHarness.saveCache(url, id, list), [server.url, channelId, seeded] as const);
    server.force("GET /chat-history", { delayMs: 2_500, times: 1 });
    const started = Date.now();
    await mount();
    await until(async () => (await rowCount()) > 0, "cached rows");
    const shownAfter = Date.now() - started;
    expect(shownAfter).toBeLessThan(2_000);
    expect(await page.locator(".message-row").last().textContent()).toContain("message 300");
    expect(await rowCount()).toBeLessThanOrEqual(300);
  });

  test("older pages load on scrolling up without the view jumping", async () => {
    history().seed(channelId, 1_000, { senderId: bob.publicKey, senderName: "bob", content: (n) => `line ${n}\nsecond line of ${n}` });
    await mount();
    await until(async () => (await rowCount()) >= 50, "first rows");
    server.resetCounts();

    for (let round = 0; round < 6; round += 1) {
      // Measured in the same turn as the scroll, before the list reacts to it.
      const before = await scroller().evaluate((el) => {
        el.scrollTop = 0;
        const row = el.querySelector<HTMLElement>(".message-row")!;
        return { id: row.dataset.messageId!, top: row.getBoundingClientRect().top, count: el.querySelectorAll(".message-row").length };
      });
      await until(async () => (await rowCount()) > before.count, `wider window in round ${round}`);
      const after = await page.evaluate((id) => document.querySelector<HTMLElement>(`[data-message-id="${id}"]`)!.getBoundingClientRect().top, before.id);
      expect(Math.abs(after - before.top)).toBeLessThanOrEqual(2);
    }
    expect(server.requests("GET /chat-history")).toBeGreaterThanOrEqual(1);
    const held = await page.evaluate(([url, id]) => window.messagesHarness.held(url, id), [server.url, channelId] as const);
    expect(held).toBeGreaterThan(100);
  });

  test("5,000 held messages render at most the window plus 300 rows", async () => {
    const seeded = history().seed(channelId, 5_000, { senderId: bob.publicKey, senderName: "bob" });
    await page.evaluate(([url, id, list]) => window.messagesHarness.hold(url, id, list), [server.url, channelId, seeded] as const);
    await mount();
    await until(async () => (await rowCount()) >= 50, "first rows");
    const first = await rowCount();

    for (let i = 0; i < 400; i += 1) history().post(channelId, { senderId: bob.publicKey, senderName: "bob", content: `live ${i}` });
    const lastText = () => page.evaluate(() => [...document.querySelectorAll(".message-row")].at(-1)?.textContent ?? "");
    await until(async () => (await lastText()).includes("live 399"), "live messages", 30_000);
    // The window kept its first message; the 400 new ones fill it up to its size plus 300, and
    // never past 350 rows.
    const size = Number(await scroller().getAttribute("data-window-size"));
    expect(size).toBeGreaterThanOrEqual(first);
    expect(await rowCount()).toBe(Math.min(size + 300, 350));

    for (let step = 1; step <= 4; step += 1) {
      const before = await scroller().evaluate((el) => {
        el.scrollTop = 0;
        return el.querySelector<HTMLElement>(".message-row")!.dataset.messageId;
      });
      await until(async () => (await firstRowId()) !== before, `widen ${step}`);
      const windowSize = Number(await scroller().getAttribute("data-window-size"));
      expect(await rowCount()).toBeLessThanOrEqual(windowSize + 300);
    }
  });

  test("a long scroll up through 5,000 messages and back down keeps the rows bounded and the view still", async () => {
    const seeded = history().seed(channelId, 5_000, { senderId: bob.publicKey, senderName: "bob", content: (n) => `line ${n}` });
    await page.evaluate(([url, id, list]) => window.messagesHarness.hold(url, id, list), [server.url, channelId, seeded] as const);
    await mount();
    await until(async () => (await rowCount()) >= 50, "first rows");
    let most = 0;
    // One step: moves the view, notes the row at its top and where it is, waits for the window to
    // move, and answers how far that row moved on the screen.
    const step = async (to: "top" | "bottom", changed: () => Promise<boolean>) => {
      const before = await scroller().evaluate((el, where) => {
        el.scrollTop = where === "top" ? 0 : el.scrollHeight;
        const view = el.getBoundingClientRect();
        const row = [...el.querySelectorAll<HTMLElement>(".message-row")].find((r) => r.getBoundingClientRect().bottom > view.top)!;
        return { id: row.dataset.messageId!, top: row.getBoundingClientRect().top };
      }, to);
      await until(changed, `window moved towards the ${to}`);
      most = Math.max(most, await rowCount());
      const after = await page.evaluate((id) => document.querySelector(`[data-message-id="${id}"]`)?.getBoundingClientRect().top ?? NaN, before.id);
      return Math.abs(after - before.top);
    };

    let rounds = 0;
    while ((await firstRowId()) !== String(seeded[0]!.id)) {
      const first = await firstRowId();
      expect(await step("top", async () => (await firstRowId()) !== first)).toBeLessThanOrEqual(2);
      rounds += 1;
    }
    expect(rounds).toBeGreaterThanOrEqual(30);
    await scroller().evaluate((el) => (el.scrollTop = 0));
    await until(async () => ((await page.locator(".list-top").textContent()) ?? "").includes("This is the beginning of the conversation"), "beginning");
    // Rows far below were dropped: the newest messages are not in the page.
    expect(await page.locator(`[data-message-id="${seeded.at(-1)!.id}"]`).count()).toBe(0);

    while ((await lastRowId()) !== String(seeded.at(-1)!.id)) {
      const last = await lastRowId();
      expect(await step("bottom", async () => (await lastRowId()) !== last)).toBeLessThanOrEqual(2);
    }
    expect(await page.locator(`[data-message-id="${seeded[0]!.id}"]`).count()).toBe(0);
    expect(most).toBeLessThanOrEqual(350);

    // Back at the end the list follows a new message again.
    await scroller().evaluate((el) => (el.scrollTop = el.scrollHeight));
    await page.waitForTimeout(200);
    await until(async () => server.sockets() >= 1, "socket");
    history().post(channelId, { senderId: bob.publicKey, senderName: "bob", content: "after the long scroll" });
    await until(async () => ((await page.locator(".message-row").last().textContent()) ?? "").includes("after the long scroll"), "live message");
    await until(async () => scroller().evaluate((el) => el.scrollHeight - el.scrollTop - el.clientHeight <= 80), "view at the end");
    expect(await rowCount()).toBeLessThanOrEqual(350);
  }, 180_000);

  test("a reply preview to a held message far up brings its rows back around it, and scrolling down returns to the newest", async () => {
    const seeded = history().seed(channelId, 4_999, { senderId: bob.publicKey, senderName: "bob" });
    const target = seeded[200]!;
    const reply = history().post(channelId, { senderId: bob.publicKey, senderName: "bob", content: "see far above", replyToId: target.id, replyTo: target });
    const held = [...seeded, reply];
    await page.evaluate(([url, id, list]) => window.messagesHarness.hold(url, id, list), [server.url, channelId, held] as const);
    await mount();
    await until(async () => (await page.locator(".reply-preview").count()) === 1, "reply preview");
    await page.locator(".reply-preview").click();
    const row = page.locator(`.message-row[data-message-id="${target.id}"]`);
    await until(async () => (await row.count()) === 1, "target row");
    await until(async () => {
      const [box, view] = await Promise.all([row.boundingBox(), scroller().boundingBox()]);
      if (!box || !view) return false;
      return Math.abs(box.y + box.height / 2 - (view.y + view.height / 2)) <= 4;
    }, "target in the middle");
    expect(await rowCount()).toBeLessThanOrEqual(350);
    expect(await page.locator(`[data-message-id="${reply.id}"]`).count()).toBe(0);
    // Held history, not viewing history: no "Jump to Present", the rows come back on scrolling.
    expect(await page.locator(".list-footer").textContent()).not.toContain("Jump to Present");
    await page.waitForTimeout(800);
    await page.mouse.move(500, 300);
    await page.mouse.wheel(0, 10);
    while ((await lastRowId()) !== String(reply.id)) {
      const last = await lastRowId();
      await scroller().evaluate((el) => (el.scrollTop = el.scrollHeight));
      await until(async () => (await lastRowId()) !== last, "rows back below");
    }
    expect(await rowCount()).toBeLessThanOrEqual(350);
  }, 120_000);

  test("a live edit replaces the text and marks it edited", async () => {
    const [first] = history().seed(channelId, 3, { senderId: bob.publicKey, senderName: "bob" });
    await mount();
    await until(async () => (await rowCount()) === 3, "rows");
    await until(async () => server.sockets() >= 1, "socket");
    history().edit(first!.id, "edited while watching");
    const row = page.locator(`[data-message-id="${first!.id}"]`);
    await until(async () => ((await row.textContent()) ?? "").includes("edited while watching"), "edit");
    expect(await row.locator(".edited-mark").count()).toBe(1);
  });

  test("editing a message longer than the limit keeps all of it; only what is added is refused", async () => {
    // A message stored longer than the composer's limit: a mention expanded to a key and an upload's address.
    const tail = ` <@${bob.publicKey}> ${server.url}/uploads/0123456789abcdef.png`;
    const content = "teh " + "long text ".repeat(146) + tail;
    expect(content.length).toBeGreaterThan(1_500);
    const [message] = history().seed(channelId, 1, { senderId: selfKey, senderName: "harness", content: () => content });
    await mount();
    const row = page.locator(`[data-message-id="${message!.id}"]`);
    await row.waitFor();
    await row.hover();
    await row.getByRole("button", { name: "Edit" }).click();
    const field = row.locator(".inline-editor textarea");
    expect(await field.inputValue()).toBe(content);

    // Growing it past its own length is refused with the reason, and nothing is sent.
    await field.press("End");
    await field.pressSequentially("!!");
    expect(await row.getByTestId("editor-too-long").textContent()).toBe(
      `This message has ${(content.length + 2).toLocaleString("en-US")} characters; at most ${content.length.toLocaleString("en-US")} can be sent. Shorten it to send it.`,
    );
    await page.screenshot({ path: "/tmp/adminpage-edit-refused.png" });
    await field.press("Enter");
    expect(await field.count()).toBe(1);
    await field.press("Backspace");
    await field.press("Backspace");
    expect(await row.getByTestId("editor-too-long").count()).toBe(0);

    // Mending a word at the start saves the whole text, key and address included.
    await field.evaluate((el: HTMLTextAreaElement) => el.setSelectionRange(0, 3));
    await field.pressSequentially("the");
    await field.press("Enter");
    const expected = "the" + content.slice(3);
    await until(async () => history().messages(channelId).find((m) => m.id === message!.id)?.content === expected, "the edit on the server");
    await until(async () => (await row.locator(".inline-editor").count()) === 0 && ((await row.textContent()) ?? "").includes("the long text"), "the edited row");
    await page.screenshot({ path: "/tmp/adminpage-edited.png" });
  });

  test("pressing a reply preview opens history around a far message and places it in the middle", async () => {
    const seeded = history().seed(channelId, 1_000, { senderId: bob.publicKey, senderName: "bob" });
    const target = seeded[300]!;
    history().post(channelId, { senderId: bob.publicKey, senderName: "bob", content: "see above", replyToId: target.id, replyTo: target });
    await mount();
    await until(async () => (await page.locator(".reply-preview").count()) === 1, "reply preview");
    await page.locator(".reply-preview").click();
    const row = page.locator(`.message-row[data-message-id="${target.id}"]`);
    await until(async () => (await row.count()) === 1, "target row");
    await until(async () => (await row.getAttribute("class"))?.includes("highlighted") ?? false, "highlight");
    await until(async () => {
      const [box, view] = await Promise.all([row.boundingBox(), scroller().boundingBox()]);
      if (!box || !view) return false;
      return Math.abs(box.y + box.height / 2 - (view.y + view.height / 2)) <= 4;
    }, "target in the middle");
    expect(await page.locator(".list-footer").textContent()).toContain("Jump to Present");
    await page.getByText("Jump to Present").click();
    await until(async () => (await page.locator(".message-row").last().textContent())?.includes("see above") ?? false, "present");
    await until(async () => scroller().evaluate((el) => el.scrollHeight - el.scrollTop - el.clientHeight <= 80), "view at the end");
  });

  test("the view stays at the end while pictures load, live and after the channel is opened again", async () => {
    history().seed(channelId, 40, { senderId: bob.publicKey, senderName: "bob" });
    const png = await page.evaluate(() => {
      const canvas = document.createElement("canvas");
      canvas.width = 400;
      canvas.height = 260;
      const context2d = canvas.getContext("2d")!;
      context2d.fillStyle = "#3a7";
      context2d.fillRect(0, 0, 400, 260);
      return canvas.toDataURL("image/png").split(",")[1]!;
    });
    const picture = history().addMedia(`${crypto.randomUUID()}.png`, "image/png", Buffer.from(png, "base64"));
    const hiddenBelow = () => scroller().evaluate((el) => Math.round(el.scrollHeight - el.scrollTop - el.clientHeight));
    const pictureShown = () => page.evaluate(() => [...document.querySelectorAll<HTMLImageElement>(".message-row img")].some((i) => i.complete && i.naturalHeight > 0 && i.offsetHeight > 200));

    await mount();
    await until(async () => (await rowCount()) === 40, "rows");
    await until(async () => server.sockets() >= 1, "socket");
    expect(await hiddenBelow()).toBeLessThanOrEqual(1);
    // The picture arrives late, after its row was drawn and the view went to the end.
    server.force("GET /uploads/media/*", { delayMs: 800, times: 1 });
    history().post(channelId, { senderId: bob.publicKey, senderName: "bob", content: `${server.url}${picture}` });
    await until(pictureShown, "the picture");
    await until(async () => (await hiddenBelow()) <= 1, "the end in view after the picture loaded", 3_000).catch(async () => {
      throw new Error(`${await hiddenBelow()} px stay hidden below the view`);
    });

    // Opened again: the held rows show at once while the latest page is still on its way, and
    // the picture, whose bytes are known by now, takes its height after them.
    await page.evaluate(() => window.messagesHarness.unmount());
    server.force("GET /chat-history", { delayMs: 1_500, times: 1 });
    await mount();
    await until(pictureShown, "the picture again");
    await until(async () => (await hiddenBelow()) <= 1, "the end in view after opening again", 3_000).catch(async () => {
      throw new Error(`${await hiddenBelow()} px stay hidden below the view after opening again`);
    });
  });

  test("a YouTube link gets its card from the oEmbed stand-in", async () => {
    const link = "https://www.youtube.com/watch?v=dQw4w9WgXcQ";
    history().setOembed("youtube", link, { title: "A stand-in video", author_name: "Loopback" });
    await page.evaluate((url) => window.messagesHarness.setOembed({ youtube: `${url}/oembed/youtube` }), server.url);
    history().seed(channelId, 1, { senderId: bob.publicKey, senderName: "bob", content: () => `watch ${link}` });
    await mount();
    await until(async () => (await page.locator(".card-youtube").count()) === 1, "card");
    expect(await page.locator(".card-youtube").textContent()).toContain("A stand-in video");
  });
});
