// Start-up, idle memory and bridge round trip of the real host (run under Xvfb by bench/run).
// Start-up is compared with a bare web view that loads an empty page, in the same run.
import { spawn } from "node:child_process";
import { readFileSync, statSync } from "node:fs";
import { performance } from "node:perf_hooks";
import { startHostSession } from "../tests/e2e/host/webdriver.mjs";

const [binary, bareBinary] = process.argv.slice(2);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function timeLines(command, marks) {
  return new Promise((resolve, reject) => {
    const start = performance.now();
    const child = spawn(command, [], { stdio: ["ignore", "pipe", "ignore"] });
    const seen = {};
    let buffer = "";
    child.stdout.on("data", (chunk) => {
      buffer += chunk;
      for (const mark of marks) if (!(mark in seen) && buffer.includes(mark)) seen[mark] = performance.now() - start;
      if (marks.every((m) => m in seen)) {
        let rss = 0;
        try {
          rss = Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${child.pid}/status`, "utf8"))[1]);
        } catch {}
        child.kill();
        resolve({ ...seen, rss });
      }
    });
    child.on("error", reject);
    setTimeout(() => {
      child.kill();
      reject(new Error("timed out waiting for " + marks));
    }, 30000);
  });
}

const runs = 5;
const host = [];
const bare = [];
for (let i = 0; i < runs; i++) {
  host.push(await timeLines(binary, ["startup: windows created", "startup: done"]));
  bare.push(await timeLines(bareBinary, ["ready"]));
  await new Promise((r) => setTimeout(r, 300));
}
const created = median(host.map((r) => r["startup: windows created"]));
const done = median(host.map((r) => r["startup: done"])) - 1500;
const baseline = median(bare.map((r) => r.ready));
console.log(`start-up: exec -> windows created ${created.toFixed(1)} ms; -> done minus the 1.5 s hand-over ${done.toFixed(1)} ms`);
console.log(`bare web view (baseline): exec -> page loaded ${baseline.toFixed(1)} ms; ratio windows-created/baseline ${(created / baseline).toFixed(2)}`);
console.log(`binary size: ${(statSync(binary).size / 1e6).toFixed(1)} MB; resident memory at idle: host ${(median(host.map((r) => r.rss)) / 1024).toFixed(1)} MiB, bare ${(median(bare.map((r) => r.rss)) / 1024).toFixed(1)} MiB`);

const session = await startHostSession(binary);
await session.setScriptTimeout(600000);
const result = await session.executeAsync(`
  const done = arguments[0];
  (async () => {
    const host = window.__LUMETTA_HOST__;
    // The page clock is coarse (1 ms), so calls are timed in batches of 100: 100 batches, 10,000 calls.
    const measure = async (call) => {
      const perCall = [];
      for (let batch = 0; batch < 100; batch++) {
        const t = performance.now();
        for (let i = 0; i < 100; i++) await call();
        perCall.push((performance.now() - t) / 100);
      }
      perCall.sort((a, b) => a - b);
      return { median: perCall[50], p99: perCall[99] };
    };
    const bridge = await measure(() => host.invoke("system_idle_ms", {}));
    const channel = new MessageChannel();
    let wake = null;
    channel.port2.onmessage = () => wake();
    const local = await measure(() => new Promise((r) => { wake = r; channel.port1.postMessage(null); }));
    const promise = await measure(() => Promise.resolve(null));
    // The web view's own script-message round trip, which the host refuses at once: the floor under the bridge.
    const handler = window.webkit.messageHandlers.lumetta;
    const raw = await measure(() => handler.postMessage("x").catch(() => null));
    done({ bridge, local, promise, raw });
  })();`);
await session.close();
const { bridge, local, promise, raw } = result;
console.log(`bridge round trip (per call, batches of 100): median ${bridge.median.toFixed(3)} ms, p99 ${bridge.p99.toFixed(3)} ms`);
console.log(`web view message round trip (no command): median ${raw.median.toFixed(3)} ms; ratio bridge/raw ${(bridge.median / Math.max(raw.median, 1e-6)).toFixed(2)}`);
console.log(`page-internal: promise ${promise.median.toFixed(4)} ms, message-port hop ${local.median.toFixed(3)} ms; ratio bridge/message-port hop ${(bridge.median / Math.max(local.median, 1e-6)).toFixed(2)}`);
