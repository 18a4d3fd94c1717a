// Theme add-ons, the context menu's placement and the update banner in headless Chromium.
// The page is served from its sources by Vite; the banner talks to the local community
// server, whose self-update endpoints this test stages.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { startDevServer, type DevServer } from "./devServer";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { startCommunityServer, type CommunityServer } from "../../../testing/community-server/server.mjs";
import { launchBrowser } from "./browser";

let vite: DevServer;
let server: CommunityServer;
let browser: Browser;
let origin: string;

// What the server reports about itself; the test moves it.
const serverState = { currentVersion: "1.0.0", latestVersion: "1.1.0", restarts: 0, restarting: false };

beforeAll(async () => {
  server = await startCommunityServer();
  server.router.add("GET", "/admin/update-status", async () =>
    serverState.restarting
      ? [503, { error: "restarting" }]
      : [
          200,
          {
            updateAvailable: serverState.currentVersion !== serverState.latestVersion,
            latestVersion: serverState.latestVersion,
            currentVersion: serverState.currentVersion,
          },
        ],
  );
  server.router.add("POST", "/admin/update-and-restart", async () => {
    serverState.restarts++;
    serverState.restarting = true;
    return [200, { ok: true }];
  });
  vite = await startDevServer();
  origin = vite.origin;
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await vite?.close();
  await server?.close();
});

async function openPage(path: string, init?: (context: BrowserContext) => Promise<unknown>): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  await init?.(context);
  const page = await context.newPage();
  await page.goto(origin + path);
  return page;
}

const THEME = {
  format: 1,
  id: "acme.ocean",
  name: "Ocean",
  version: "1.0.0",
  kind: "theme",
  publisher: { name: "Acme" },
  description: "",
  license: "MIT",
  permissions: [],
  theme: {
    base: "dark",
    colors: {
      background: "#0b1a2a",
      surface: "#12263b",
      text: "#e8f1fa",
      mutedText: "#8fa7bf",
      border: "#23405e",
      accent: "#3fa9f5",
    },
  },
};

const seedTheme = (context: BrowserContext) =>
  context.addInitScript((addon) => {
    if (sessionStorage.getItem("seeded")) return;
    sessionStorage.setItem("seeded", "1");
    localStorage.setItem(
      "lumetta-extensions",
      JSON.stringify({ v: 1, items: [{ addon, installedAt: 1, enabled: true }] }),
    );
  }, THEME);

const rootColours = (page: Page) =>
  page.evaluate(() => {
    const style = getComputedStyle(document.documentElement);
    return { color1: style.getPropertyValue("--color1").trim(), accent: style.getPropertyValue("--accentBackground").trim() };
  });

describe("theme add-ons", () => {
  test("an enabled theme changes the computed colours of the root, and safe mode leaves the defaults", async () => {
    const themed = await openPage("/", seedTheme);
    await themed.waitForSelector("#lumetta-addon-theme", { state: "attached", timeout: 60_000 });
    expect(await rootColours(themed)).toEqual({ color1: "#0b1a2a", accent: "#3fa9f5" });
    await themed.context().close();

    const safe = await openPage("/?safe-mode", seedTheme);
    await safe.waitForFunction(() => !document.documentElement.classList.contains("t_unmounted"), undefined, {
      timeout: 60_000,
    });
    expect(await safe.locator("#lumetta-addon-theme").count()).toBe(0);
    expect((await rootColours(safe)).color1).toBe("#0a0a0a");
    await safe.context().close();
  });
});

describe("context menu", () => {
  test("opened near the window's corner it stays inside", async () => {
    const page = await openPage("/tests/e2e/fixtures/widgetsHarness.html");
    await page.waitForFunction(() => "widgetsHarness" in window, undefined, { timeout: 60_000 });
    await page.mouse.click(990, 690, { button: "right" });
    const box = (await page.getByTestId("context-menu").boundingBox())!;
    expect(box.x + box.width).toBeLessThanOrEqual(1000);
    expect(box.y + box.height).toBeLessThanOrEqual(700);
    expect(box.x).toBe(1000 - 180 - 4);
    expect(box.y + box.height).toBe(700 - 8);
    await page.keyboard.press("Escape");
    expect(await page.getByTestId("context-menu").count()).toBe(0);
    await page.context().close();
  });
});

describe("update banner", () => {
  const banner = (page: Page) => page.getByTestId("update-banner");

  async function harnessPage(init?: (context: BrowserContext) => Promise<unknown>) {
    const page = await openPage("/tests/e2e/fixtures/widgetsHarness.html", init);
    await page.waitForFunction(() => "widgetsHarness" in window, undefined, { timeout: 60_000 });
    await page.evaluate((url) => window.widgetsHarness.signIn(url), server.url);
    return page;
  }

  test("offers, runs and reports a server update", async () => {
    Object.assign(serverState, { currentVersion: "1.0.0", latestVersion: "1.1.0", restarts: 0, restarting: false });
    server.resetCounts();
    const page = await harnessPage();
    await page.evaluate((url) => window.widgetsHarness.openServer(url, ["update_server"]), server.url);
    await banner(page).getByText("Server update available — v1.1.0").waitFor();

    await page.getByText("Update Server").click();
    await banner(page).getByText("Updating server…").waitFor();
    expect(await page.getByText("Update Server").count()).toBe(0);
    await expect.poll(() => serverState.restarts).toBe(1);

    // The server comes back with the new version; the next poll (5 s after the request) sees it.
    Object.assign(serverState, { currentVersion: "1.1.0", restarting: false });
    await banner(page).getByText("Server updated — now running v1.1.0").waitFor({ timeout: 15_000 });
    await page.getByText("Dismiss").click();
    expect(await banner(page).count()).toBe(0);
    await page.context().close();
  });

  test("asks nothing of a server without the permission", async () => {
    server.resetCounts();
    const page = await harnessPage();
    await page.evaluate((url) => window.widgetsHarness.openServer(url, ["manage_emojis"]), server.url);
    await page.waitForTimeout(300);
    expect(server.requests("GET /admin/update-status")).toBe(0);
    expect(await banner(page).count()).toBe(0);
    await page.context().close();
  });

  test("offers the desktop program's update from the host", async () => {
    const page = await harnessPage((context) =>
      context.addInitScript(() => {
        const calls: string[] = [];
        (window as unknown as { hostCalls: string[] }).hostCalls = calls;
        window.__LUMETTA_HOST__ = {
          invoke: async (command: string) => {
            calls.push(command);
            return command === "check_for_update" ? "4.13.0" : null;
          },
          transformCallback: () => 0,
          unregisterCallback: () => {},
          metadata: { currentWindow: { label: "main" } },
        };
      }),
    );
    await banner(page).getByText("Update available — v4.13.0").waitFor();
    await page.getByText("Install & Restart").click();
    await banner(page).getByText("Installing update…").waitFor();
    const calls = await page.evaluate(() => (window as unknown as { hostCalls: string[] }).hostCalls);
    expect(calls.filter((c) => c === "check_for_update")).toHaveLength(1);
    expect(calls.filter((c) => c === "install_update")).toHaveLength(1);
    await page.context().close();
  });
});
