// The microphone pipeline in headless Chromium: the fake capture device runs through the worklet
// and the built WebAssembly chain, which reports its status and takes settings live.
import { existsSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { startDevServer, type DevServer } from "./devServer";
import { chromium, type Browser, type Page } from "playwright-core";
import { chromiumPath } from "./browser";

const WASM = join(__dirname, "../../public/wasm/audio-native.wasm");

let vite: DevServer;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  vite = await startDevServer();
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      "--use-fake-device-for-media-stream",
      "--use-fake-ui-for-media-stream",
      "--autoplay-policy=no-user-gesture-required",
      "--disable-gpu",
      "--no-first-run",
    ],
  });
  const context = await browser.newContext();
  page = await context.newPage();
  await page.goto(`${vite.origin}/tests/e2e/fixtures/voiceHarness.html`);
  await page.waitForFunction(() => "voiceHarness" in window);
});

afterAll(async () => {
  await browser?.close();
  await vite?.close();
});

describe.skipIf(!existsSync(WASM))("microphone pipeline with the chain", () => {
  test("the fake microphone runs through the chain, which reports frames and a level", async () => {
    const opened = await page.evaluate(() => window.voiceHarness.open({ noiseCancellation: true }));
    expect(opened).toMatchObject({ running: true, denoiseApplied: true, workletError: null, trackKind: "audio", trackState: "live" });
    // 100 frames of 10 ms have gone through; Chromium's fake device plays a beep, so the level is finite.
    expect(opened.status!.frames).toBeGreaterThanOrEqual(100);
    expect(opened.status!.noiseCancellationEnabled).toBe(true);
    expect(Number.isFinite(opened.status!.levelAvgDb)).toBe(true);
    expect(await page.evaluate(() => window.voiceHarness.level())).toBeGreaterThan(0);
  });

  test("a live setting reaches the chain", async () => {
    const status = await page.evaluate(() => window.voiceHarness.setSettings({ noiseCancellation: false }));
    expect(status!.noiseCancellationEnabled).toBe(false);
  });

  test("cleanup stops the pipeline", async () => {
    expect(await page.evaluate(() => window.voiceHarness.close())).toBe(false);
  });
});
