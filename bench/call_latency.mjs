// Calls in headless Chromium: time from pressing join to hearing the other side, and the
// mouth-to-ear latency of a click (sender's capture → microphone chain → forwarding unit →
// receiver), against a direct loopback peer connection between the same two pages carrying the
// same chain's output, in one run: node bench/call_latency.mjs
import { latencies, median, SETTINGS, startCallBench } from "./call_pieces.mjs";

const JOINS = 5;
const LISTEN_MS = 8_000;

const bench = await startCallBench();
const { unit, token } = bench;
const openSide = (wav) => bench.openSide(wav);

try {
  // The receiver's microphone is silent.
  const sender = await openSide(bench.clicks);
  const receiver = await openSide(bench.quiet);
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
  await bench.close();
}
