// Calls in headless Chromium: time from pressing join to hearing the other side, and the
// mouth-to-ear latency of a click (sender's capture → microphone chain → forwarding unit →
// receiver), against a direct loopback peer connection between the same two pages carrying the
// same chain's output, in one run: node bench/call_latency.mjs
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { randomBytes } from "node:crypto";
import { startForwardingUnit } from "../testing/forwarding-unit/unit.mjs";
import { signRoomToken } from "../testing/community-server/voice.mjs";
import { launchChromium, pageDir, vite } from "./engines.mjs";

const JOINS = 5;
const LISTEN_MS = 8_000;
const CLICK_EVERY_S = 0.5;
// The chain passes a click as it is: no voice detector holding it back.
const SETTINGS = { vadUseDetector: false, vadThreshold: -100, vadAutoThreshold: 4 };
const median = (xs) => (xs.length ? [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] : NaN);

function writeWav(path, seconds, sample) {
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

/** Each remote onset against the latest capture onset before it, within one click period. */
function latencies(capture, remote) {
  const out = [];
  for (const r of remote) {
    const before = capture.filter((c) => c <= r && r - c < CLICK_EVERY_S * 1000 * 0.9);
    if (before.length) out.push(r - before[before.length - 1]);
  }
  return out;
}

const scratch = mkdtempSync(join(tmpdir(), "lumetta-call-bench-"));
const clicks = join(scratch, "clicks.wav");
const quiet = join(scratch, "quiet.wav");
// 10 ms bursts of 1 kHz every half second; the receiver's microphone is silent.
writeWav(clicks, 10, (t) => ((t % CLICK_EVERY_S) < 0.01 ? 0.5 * Math.sin(2 * Math.PI * 1000 * t) : 0));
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
const address = devServer.httpServer.address();
const harnessUrl = `http://127.0.0.1:${address.port}/tests/e2e/fixtures/callHarness.html`;

const browsers = [];
async function openSide(wav) {
  const browser = await launchChromium([
    "--use-fake-device-for-media-stream",
    "--use-fake-ui-for-media-stream",
    `--use-file-for-fake-audio-capture=${wav}`,
    "--allow-loopback-in-peer-connection",
    "--autoplay-policy=no-user-gesture-required",
  ]);
  browsers.push(browser);
  const page = await browser.newPage();
  await page.goto(harnessUrl);
  await page.waitForFunction(() => "callHarness" in window, null, { timeout: 60_000 });
  return page;
}

try {
  const sender = await openSide(clicks);
  const receiver = await openSide(quiet);
  await sender.evaluate(() => window.callHarness.meterCapture());

  // Through the unit: the sender is in the room; the receiver presses join, again and again.
  await sender.evaluate(([url, t, s]) => window.callHarness.join(url, t, s), [unit.url, token("sender"), SETTINGS]);
  const unitJoins = [];
  for (let i = 0; i < JOINS; i++) {
    const heard = await receiver.evaluate(async ([url, t, s]) => {
      const started = window.callHarness.now();
      await window.callHarness.join(url, t, s);
      return window.callHarness.untilHeard(started);
    }, [unit.url, token("receiver"), SETTINGS]);
    if (heard !== null) unitJoins.push(heard);
    if (i < JOINS - 1) await receiver.evaluate(() => window.callHarness.leave());
  }
  await new Promise((resolve) => setTimeout(resolve, LISTEN_MS));
  const unitLatency = latencies(await sender.evaluate(() => window.callHarness.captureOnsets()), await receiver.evaluate(() => window.callHarness.remoteOnsets()));
  await receiver.evaluate(() => window.callHarness.leave());
  await sender.evaluate(() => window.callHarness.leave());

  // Directly: one peer connection between the same two pages, set up as fast as it goes.
  const directJoins = [];
  for (let i = 0; i < JOINS; i++) {
    await receiver.evaluate(() => window.callHarness.directClose());
    await sender.evaluate(() => window.callHarness.directClose());
    const started = await receiver.evaluate(() => window.callHarness.now());
    const offer = await sender.evaluate((s) => window.callHarness.directOffer(s), SETTINGS);
    const answer = await receiver.evaluate((sdp) => window.callHarness.directAnswer(sdp), offer);
    await sender.evaluate((sdp) => window.callHarness.directFinish(sdp), answer);
    const heard = await receiver.evaluate((t) => window.callHarness.untilHeard(t), started);
    if (heard !== null) directJoins.push(heard);
  }
  await new Promise((resolve) => setTimeout(resolve, LISTEN_MS));
  const directLatency = latencies(await sender.evaluate(() => window.callHarness.captureOnsets()), await receiver.evaluate(() => window.callHarness.remoteOnsets()));

  const line = (name, unitMs, directMs, count) =>
    console.log(`${name}: unit ${unitMs.toFixed(0)} ms, direct ${directMs.toFixed(0)} ms, ratio ${(unitMs / directMs).toFixed(2)} (${count})`);
  line("call join-to-hearing, median", median(unitJoins), median(directJoins), `${unitJoins.length}/${JOINS} and ${directJoins.length}/${JOINS} heard`);
  line("click mouth-to-ear, median", median(unitLatency), median(directLatency), `${unitLatency.length} and ${directLatency.length} clicks`);
} finally {
  for (const browser of browsers) await browser.close();
  await devServer.close();
  await unit.close();
  rmSync(scratch, { recursive: true, force: true });
}
