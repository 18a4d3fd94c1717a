// People for the direct-message browser tests: each a page of its own on the harness, with an
// identity whose keys stay in the page, served by Vite against the local community server.
import { startDevServer } from "./devServer";
import type { Browser, Page } from "playwright-core";
import { launchBrowser } from "./browser";

export interface Person {
  page: Page;
  key: string;
}

export interface DmPeople {
  person(username: string, serverUrl: string): Promise<Person>;
  close(): Promise<void>;
}

export async function startDmPeople(): Promise<DmPeople> {
  const vite = await startDevServer();
  const harnessUrl = `${vite.origin}/tests/e2e/fixtures/dmHarness.html`;
  const browser: Browser = await launchBrowser();
  return {
    async person(username, serverUrl) {
      const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
      const page = await context.newPage();
      await page.goto(harnessUrl);
      await page.waitForFunction(() => "dmHarness" in window);
      const key = await page.evaluate(([name, url]) => window.dmHarness.createIdentity(name, url), [username, serverUrl] as const);
      return { page, key };
    },
    async close() {
      await browser.close();
      await vite.close();
    },
  };
}
