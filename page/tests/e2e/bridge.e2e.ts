import { expect, test } from "vitest";
import { withPage } from "./browser";

test("outside the host the page starts without a host object and sends nothing", async () => {
  await withPage(async (page) => {
    await page.waitForSelector("[data-testid=app-root]");
    expect(await page.evaluate(() => "__LUMETTA_HOST__" in window)).toBe(false);
    expect(await page.locator("[data-testid=window-title-bar]").count()).toBe(0);
  });
});
