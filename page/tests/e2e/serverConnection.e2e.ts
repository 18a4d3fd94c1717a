// The API client, the real-time connection and the browser's message cache in headless Chromium,
// against the local community server on another origin (so CORS is part of every call).
import { afterAll, beforeAll, beforeEach, describe, expect, test } from "vitest";
import { startDevServer, type DevServer } from "./devServer";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { startCommunityServer, type CommunityServer } from "../../../testing/community-server/server.mjs";
import { launchBrowser } from "./browser";

const TIMING = { heartbeatMs: 100, deadAfterMs: 400, watchdogMs: 25, probeTimeoutMs: 200, backoffBaseMs: 60, backoffMaxMs: 480 };
const SLACK_MS = 80;

let vite: DevServer;
let server: CommunityServer;
let browser: Browser;
let harnessUrl: string;
let context: BrowserContext;
let page: Page;

beforeAll(async () => {
  server = await startCommunityServer();
  vite = await startDevServer();
  harnessUrl = `${vite.origin}/tests/e2e/fixtures/serverHarness.html`;
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await vite?.close();
  await server?.close();
});

beforeEach(async () => {
  await context?.close();
  server.resetCounts();
  server.clearFaults();
  server.setSilent(false);
  context = await browser.newContext();
  page = await context.newPage();
  await page.goto(harnessUrl);
  await page.waitForFunction(() => "harness" in window);
  await page.evaluate((timing) => window.harness.setTiming(timing), TIMING);
});

const until = (fn: () => boolean | Promise<boolean>, what: string, timeoutMs = 10_000) =>
  (async () => {
    const start = Date.now();
    while (!(await fn())) {
      if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 5));
    }
  })();

describe("sign-in", () => {
  test("concurrent 401s share one sign-in and each request goes out at most twice", async () => {
    const key = await page.evaluate(() => window.harness.configure());
    await page.evaluate((url) => window.harness.signIn(url), server.url);
    server.revokeTokens();
    server.resetCounts();
    const statuses = await page.evaluate(
      ([url, path]) => window.harness.concurrent(url, path, 16),
      [server.url, `/users/${key}`] as const,
    );
    expect(statuses).toEqual(Array(16).fill(200));
    expect(server.requests("POST /auth/challenge")).toBe(1);
    expect(server.requests("POST /auth/verify")).toBe(1);
    expect(server.requests(`GET /users/${key}`)).toBe(32);
  });

  test("a signature by another key is refused", async () => {
    await page.evaluate(() => window.harness.configure(true));
    const result = await page.evaluate((url) => window.harness.signIn(url), server.url);
    expect(result).toEqual({ error: { status: 401, step: "verify", message: "verify failed with status 401" } });
  });
});

describe("real-time connection", () => {
  const records = () => page.evaluate(() => window.harness.records());

  beforeEach(async () => {
    await page.evaluate(() => window.harness.configure());
    await page.evaluate((url) => window.harness.subscribe(url), server.url);
    await until(() => server.sockets() === 1, "first socket");
  });

  test("reconnects after drops inside the backoff bounds and never holds two sockets", async () => {
    for (let drop = 1; drop <= 3; drop += 1) {
      server.closeSockets(1006);
      await until(async () => (await records()).filter((r) => r.openedAt !== null).length === drop + 1, "reopen");
      const list = await records();
      const delay = list[drop].createdAt - list[drop - 1].closedAt!;
      expect(delay).toBeGreaterThanOrEqual(TIMING.backoffBaseMs * 0.5 - 2);
      expect(delay).toBeLessThanOrEqual(TIMING.backoffBaseMs + SLACK_MS);
    }
    expect(server.requests("POST /auth/challenge")).toBe(1);
    expect(await page.evaluate(() => window.harness.doubled())).toBe(false);
  });

  test("replaces a silent socket", async () => {
    server.setSilent(true);
    await until(async () => (await records()).length >= 2, "replacement");
    server.setSilent(false);
    await until(async () => (await records())[0].closedAt !== null, "old socket closed");
    await new Promise((r) => setTimeout(r, TIMING.deadAfterMs * 2));
    const settled = (await records()).length;
    await new Promise((r) => setTimeout(r, TIMING.deadAfterMs * 2));
    expect((await records()).length).toBe(settled);
    expect(server.sockets()).toBe(1);
    expect(await page.evaluate(() => window.harness.doubled())).toBe(false);
  });

  test("stops after the server closes with 1000", async () => {
    server.closeSockets(1000);
    await until(async () => (await records())[0].closedAt !== null, "close");
    await new Promise((r) => setTimeout(r, TIMING.backoffMaxMs * 2));
    const list = await records();
    expect(list).toHaveLength(1);
    expect(list[0].closeCode).toBe(1000);
  });

  test("a token revoked mid-session leads to one fresh sign-in", async () => {
    server.revokeTokens();
    server.closeSockets(1006);
    await until(async () => (await records()).some((r, i) => i > 0 && r.openedAt !== null), "reopen");
    expect((await records())[1].openedAt).toBeNull();
    expect(server.requests("POST /auth/challenge")).toBe(2);
    expect(server.requests("POST /auth/verify")).toBe(2);
  });

  test("frames reach the page with avatar paths made absolute", async () => {
    const path = `/avatars/${"f".repeat(64)}.webp`;
    server.push({ type: "PROFILE_UPDATED", pfp: path });
    await until(async () => (await page.evaluate(() => window.harness.received().length)) === 1, "frame");
    expect(await page.evaluate(() => window.harness.received())).toEqual([
      { type: "PROFILE_UPDATED", pfp: server.url + path },
    ]);
  });

  test("the last subscriber closes the socket for good", async () => {
    await page.evaluate(() => window.harness.unsubscribe());
    await until(() => server.sockets() === 0, "close");
    await new Promise((r) => setTimeout(r, TIMING.backoffMaxMs * 2));
    expect(await records()).toHaveLength(1);
  });
});

describe("message cache without the host", () => {
  test("keeps confirmed messages in IndexedDB, at most 400 per channel", async () => {
    const result = await page.evaluate(async () => {
      const { store } = window.harness;
      const S = "https://s.example";
      const msg = (id: number, extra: Record<string, unknown> = {}) => ({
        id,
        content: `m${id}`,
        senderId: "k",
        senderName: "Ann",
        timestamp: `2024-01-01T00:00:${String(id).padStart(4, "0")}Z`,
        ...extra,
      });
      await store.saveCachedMessages("me", S, "c", [msg(1), msg(2, { status: "pending" }), msg(3, { status: "failed" })]);
      const first = (await store.loadCachedMessages("me", S, "c")).map((m) => m.id);

      await store.patchCachedMessage("me", S, "c", 1, { content: null, editedAt: "e" });
      const patched = (await store.loadCachedMessages("me", S, "c"))[0];
      await store.patchCachedMessage("me", S, "c", 1, { status: "failed" });
      const afterFailed = (await store.loadCachedMessages("me", S, "c")).length;

      await store.saveCachedMessages("me", S, "c", Array.from({ length: 400 }, (_, i) => msg(i + 1)));
      const at400 = (await store.loadCachedMessages("me", S, "c")).length;
      await store.saveCachedMessages("me", S, "c", [msg(401)]);
      const trimmed = (await store.loadCachedMessages("me", S, "c")).map((m) => m.id);

      await store.replaceCachedMessage("me", S, "c", 401, msg(402));
      const replaced = (await store.loadCachedMessages("me", S, "c")).at(-1)!.id;
      const other = (await store.loadCachedMessages("someone-else", S, "c")).length;
      await store.clearChannelCache("me", S, "c");
      const cleared = (await store.loadCachedMessages("me", S, "c")).length;
      return { first, patched, afterFailed, at400, trimmed: [trimmed.length, trimmed[0], trimmed.at(-1)], replaced, other, cleared };
    });
    expect(result).toEqual({
      first: [1],
      patched: expect.objectContaining({ id: 1, content: "", editedAt: "e", roomId: "c" }),
      afterFailed: 0,
      at400: 400,
      trimmed: [300, 102, 401],
      replaced: 402,
      other: 0,
      cleared: 0,
    });
  });
});
