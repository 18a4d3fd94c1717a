// What the call benchmarks share: clicks as a microphone's sound, the forwarding unit and its room
// tokens, the one-sided call page (page/tests/e2e/fixtures/callHarness.html) served by Vite and
// opened in headless Chromium, and the matching of a click's "mouth" and "ear" times.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { randomBytes } from "node:crypto";
import { startForwardingUnit } from "../testing/forwarding-unit/unit.mjs";
import { signRoomToken } from "../testing/community-server/voice.mjs";
import { launchChromium, pageDir, vite } from "./engines.mjs";

export const CLICK_EVERY_S = 0.5;
// The chain passes a click as it is: no voice detector holding it back.
export const SETTINGS = { vadUseDetector: false, vadThreshold: -100, vadAutoThreshold: 4 };
export const median = (xs) => (xs.length ? [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] : NaN);
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function writeWav(path, seconds, sample) {
  const rate = 48_000;
  const n = seconds * rate;
  const data = Buffer.alloc(44 + n * 2);
  data.write("RIFF", 0);
  data.writeUInt32LE(36 + n * 2, 4);
  data.write("WAVEfmt ", 8);
  data.writeUInt32LE(16, 16);
  data.writeUInt16LE(1, 20);
  data.writeUInt16LE(1, 22);
  data.writeUInt32LE(rate, 24);
  data.writeUInt32LE(rate * 2, 28);
  data.writeUInt16LE(2, 32);
  data.writeUInt16LE(16, 34);
  data.write("data", 36);
  data.writeUInt32LE(n * 2, 40);
  for (let i = 0; i < n; i++) data.writeInt16LE(Math.round(32767 * sample(i / rate)), 44 + i * 2);
  writeFileSync(path, data);
}

// 10 ms bursts of 1 kHz every half second.
export const clickSignal = (t) => ((t % CLICK_EVERY_S) < 0.01 ? 0.5 * Math.sin(2 * Math.PI * 1000 * t) : 0);

/** Each ear onset against the latest mouth onset before it, within one click period. */
export function latencies(capture, remote) {
  const out = [];
  for (const r of remote) {
    const before = capture.filter((c) => c <= r && r - c < CLICK_EVERY_S * 1000 * 0.9);
    if (before.length) out.push(r - before[before.length - 1]);
  }
  return out;
}

/**
 * The unit, the served call page and a scratch folder with "clicks.wav" and "quiet.wav" (10 s each).
 * `openSide(wav, args)` opens the call page in a Chromium of its own whose microphone plays `wav`.
 */
export async function startCallBench() {
  const scratch = mkdtempSync(join(tmpdir(), "lumetta-call-bench-"));
  const clicks = join(scratch, "clicks.wav");
  const quiet = join(scratch, "quiet.wav");
  writeWav(clicks, 10, clickSignal);
  writeWav(quiet, 10, () => 0);

  const secret = randomBytes(16).toString("hex");
  const unit = await startForwardingUnit({ apiKey: "bench", apiSecret: secret });
  const token = (identity) => signRoomToken({ apiKey: "bench", apiSecret: secret, identity, room: "bench", nowS: Math.floor(Date.now() / 1000) });
  const devServer = await vite.createServer({
    root: pageDir,
    configFile: join(pageDir, "vite.config.ts"),
    logLevel: "silent",
    server: { host: "127.0.0.1", port: 0, strictPort: false, hmr: false },
  });
  await devServer.listen();
  const harnessUrl = `http://127.0.0.1:${devServer.httpServer.address().port}/tests/e2e/fixtures/callHarness.html`;
  const browsers = [];
  return {
    scratch,
    clicks,
    quiet,
    unit,
    token,
    async openSide(wav, args = []) {
      const browser = await launchChromium([
        "--use-fake-device-for-media-stream",
        "--use-fake-ui-for-media-stream",
        `--use-file-for-fake-audio-capture=${wav}`,
        "--allow-loopback-in-peer-connection",
        "--autoplay-policy=no-user-gesture-required",
        ...args,
      ]);
      browsers.push(browser);
      const page = await browser.newPage();
      await page.goto(harnessUrl);
      await page.waitForFunction(() => "callHarness" in window, null, { timeout: 60_000 });
      return page;
    },
    async close() {
      for (const browser of browsers) await browser.close();
      await devServer.close();
      await unit.close();
      rmSync(scratch, { recursive: true, force: true });
    },
  };
}
