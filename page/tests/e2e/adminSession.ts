// What the administration browser tests share: the page served from its sources by Vite with
// headless Chromium beside it, and the administration harness signed in to a local community
// server in a fresh browser context.
import { expect } from "vitest";
import { startDevServer } from "./devServer";
import type { Browser, BrowserContext, Page } from "playwright-core";
import type { CommunityServer } from "../../../testing/community-server/server.mjs";
import { launchBrowser } from "./browser";

export interface PageHost {
  browser: Browser;
  /** The page's address, ending in "/". */
  url: string;
  close(): Promise<void>;
}

export async function startPageHost(): Promise<PageHost> {
  const vite = await startDevServer();
  const url = `${vite.origin}/`;
  const browser = await launchBrowser().catch(async (error) => {
    await vite.close();
    throw error;
  });
  return {
    browser,
    url,
    async close() {
      await browser.close();
      await vite.close();
    },
  };
}

export interface HarnessPage {
  context: BrowserContext;
  page: Page;
  /** The public key the harness signed in with. */
  viewerKey: string;
  /** The server settings on `tab`. */
  open(tab: string): Promise<void>;
  /** Unmounts whatever the harness shows. */
  close(): Promise<void>;
}

/** The harness in a fresh context of the window's size, signed in to `server` as a new key. */
export async function openHarness(host: PageHost, server: CommunityServer): Promise<HarnessPage> {
  const context = await host.browser.newContext({ viewport: { width: 1200, height: 800 } });
  const page = await context.newPage();
  await page.goto(`${host.url}tests/e2e/fixtures/adminHarness.html`);
  await page.waitForFunction(() => "adminHarness" in window, undefined, { timeout: 60_000 });
  const viewerKey = await page.evaluate((url) => window.adminHarness.signIn(url), server.url);
  return {
    context,
    page,
    viewerKey,
    open: (tab) => page.evaluate(([url, id]) => window.adminHarness.open(url, id), [server.url, tab] as const),
    close: () => page.evaluate(() => window.adminHarness.close()),
  };
}

/** The body of a server call that must succeed; a failure shows what the server said. */
export async function ok(call: Promise<{ status: number; body: any }>): Promise<any> {
  const answer = await call;
  expect(answer.status, JSON.stringify(answer.body)).toBe(200);
  return answer.body;
}
