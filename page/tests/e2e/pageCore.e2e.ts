import { expect, test } from "vitest";
import type { Page } from "playwright-core";
import { launchBrowser, servePage } from "./browser";

type Entry = { ev: string; lvl: string; d?: Record<string, unknown> };

// Opens the page with the journal's test array in place before any page script runs.
async function withJournalPage(path: string, body: (page: Page) => Promise<void>) {
  const site = await servePage();
  const browser = await launchBrowser();
  try {
    const page = await (await browser.newContext()).newPage();
    await page.addInitScript(() => {
      (window as unknown as { __LUMETTA_JOURNAL_TEST__: unknown[] }).__LUMETTA_JOURNAL_TEST__ = [];
    });
    await page.goto(site.url + path);
    await body(page);
  } finally {
    await browser.close();
    await site.close();
  }
}

const journalEntries = (page: Page) =>
  page.evaluate(() => (window as unknown as { __LUMETTA_JOURNAL_TEST__: Entry[] }).__LUMETTA_JOURNAL_TEST__);

test("the root layout boots without a host and the journal records the page", async () => {
  await withJournalPage("/", async (page) => {
    await page.waitForSelector("[data-testid=app-root]");
    expect(await page.locator("[data-testid=window-title-bar]").count()).toBe(0);
    const classes = await page.evaluate(() => [...document.documentElement.classList]);
    expect(classes).toContain("t_dark");
    expect(classes).not.toContain("t_unmounted");
    await page.waitForFunction(() =>
      (window as unknown as { __LUMETTA_JOURNAL_TEST__: Entry[] }).__LUMETTA_JOURNAL_TEST__.some((e) => e.ev === "app.page_load"),
    );
    await page.evaluate(() => console.error("probe Authorization: Bearer abc.def"));
    await page.waitForFunction(() =>
      (window as unknown as { __LUMETTA_JOURNAL_TEST__: Entry[] }).__LUMETTA_JOURNAL_TEST__.some((e) => e.ev === "console.error"),
    );
    const logged = (await journalEntries(page)).find((e) => e.ev === "console.error");
    expect(logged).toMatchObject({ lvl: "error", d: { msg: "probe Authorization: Bearer [redacted]" } });
  });
});

test("the view parameter opens the log browser instead of the application", async () => {
  await withJournalPage("/?view=log-browser", async (page) => {
    await page.waitForFunction(() =>
      (window as unknown as { __LUMETTA_JOURNAL_TEST__: Entry[] }).__LUMETTA_JOURNAL_TEST__.some((e) => e.ev === "app.page_load"),
    );
    expect(await page.locator("[data-testid=app-root]").count()).toBe(0);
  });
});
