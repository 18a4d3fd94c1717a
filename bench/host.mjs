// Start-up, memory, binary size and bridge round trips of the real host (run under Xvfb by
// bench/run), each against a bare GTK web view measured in the same run, runs interleaved.
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startHostSession } from "../tests/e2e/host/webdriver.mjs";
import { figure } from "./figure.mjs";
import { runUntil as run } from "./processes.mjs";

const [binary, bareBinary] = process.argv.slice(2);
const RUNS = 5;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const tmp = mkdtempSync(join(tmpdir(), "lumetta-bench-host-"));

// The host started by the web driver, so its page can say when it loaded and painted; a wrapper
// notes the moment of exec.
async function hostPageTimes() {
  const execFile = join(tmp, "exec-at");
  const wrapper = join(tmp, "host.sh");
  const pidFile = join(tmp, "host-pid");
  writeFileSync(wrapper, `#!/bin/sh\necho $$ > "${pidFile}"\ndate +%s%3N > "${execFile}"\nexec "${binary}" "$@" > /dev/null\n`);
  chmodSync(wrapper, 0o755);
  const session = await startHostSession(wrapper);
  const times = await session.executeAsync(`
    const done = arguments[0];
    const nav = performance.getEntriesByType("navigation")[0];
    const paint = () => performance.getEntriesByType("paint").find((e) => e.name === "first-contentful-paint");
    const answer = () => done({ origin: performance.timeOrigin, dom: nav.domContentLoadedEventEnd, paint: paint()?.startTime ?? null });
    // The main window is shown after the hand-over; its first paint comes then.
    const wait = (n) => (paint() || n === 0 ? answer() : setTimeout(() => wait(n - 1), 100));
    wait(60);`);
  await session.close();
  // Closing the session leaves the program running; the next run must be a first instance again.
  const pid = Number(readFileSync(pidFile, "utf8"));
  try {
    process.kill(pid);
  } catch {}
  while (existsSync(`/proc/${pid}`)) await sleep(50);
  const execAt = Number(readFileSync(execFile, "utf8"));
  return { dom: times.origin + times.dom - execAt, paint: times.paint === null ? null : times.origin + times.paint - execAt };
}

const host = [];
const bare = [];
const hostPage = [];
for (let i = 0; i < RUNS; i++) {
  host.push(await run(binary, [], ["startup: windows created", "startup: done"], 1000));
  bare.push(await run(bareBinary, [], ["windows created", "dom ", "paint "], 1000));
  hostPage.push(await hostPageTimes());
  await sleep(300);
}
const bareWhat = "a bare GTK window with a web view loading an empty page";
figure({
  what: "start-up: exec to windows created (before any page loads)",
  ours: host.map((r) => r.seen["startup: windows created"].ms),
  baseline: bare.map((r) => r.seen["windows created"].ms),
  baselineWhat: bareWhat,
});
figure({
  what: "start-up: exec to DOMContentLoaded of the main window's page",
  ours: hostPage.map((r) => r.dom),
  baseline: bare.map((r) => r.seen["dom "].epochMs),
  baselineWhat: bareWhat,
  note: "the host started by the web driver",
});
const painted = hostPage.filter((r) => r.paint !== null).map((r) => r.paint);
if (painted.length)
  figure({
    what: "start-up: exec to first contentful paint of the main window, which waits for the fixed 1.5 s hand-over",
    ours: painted,
    baseline: bare.map((r) => r.seen["paint "].epochMs),
    baselineWhat: `${bareWhat}, to its first frame`,
    note: "the host started by the web driver",
  });
else console.log("start-up: first paint of the main window | not reported by this web view");
figure({
  what: "resident memory 1 s after start-up, UI and web view processes together",
  ours: host.map((r) => r.rss / 1024),
  baseline: bare.map((r) => r.rss / 1024),
  baselineWhat: bareWhat,
  unit: "MiB",
});
const stripped = (file) => {
  const out = join(tmp, "stripped");
  execFileSync("strip", ["-o", out, file]);
  return statSync(out).size / 1e6;
};
figure({
  what: `binary size, stripped (unstripped ${(statSync(binary).size / 1e6).toFixed(1)} MB)`,
  ours: [stripped(binary)],
  baseline: [stripped(bareBinary)],
  baselineWhat: "the bare web view program",
  unit: "MB",
});

// Round trips: a trivial host command through the bridge against a script-message handler that
// only echoes, in a bare view. The page clock is coarse (1 ms), so calls are timed in batches
// of 100; each run is 20 batches on each side, the runs alternate between the two.
const BATCHES = 20;
const quiet = join(tmp, "quiet.sh");
writeFileSync(quiet, `#!/bin/sh\nexec "${binary}" "$@" > /dev/null\n`);
chmodSync(quiet, 0o755);
const session = await startHostSession(quiet);
await session.setScriptTimeout(600000);
await sleep(2000);  // past the hand-over
const bridgeRuns = [];
const echoRuns = [];
for (let i = 0; i < RUNS; i++) {
  bridgeRuns.push(
    await session.executeAsync(`
      const done = arguments[0];
      (async () => {
        const host = window.__LUMETTA_HOST__;
        const perCall = [];
        for (let batch = 0; batch < ${BATCHES}; batch++) {
          const t = performance.now();
          for (let i = 0; i < 100; i++) await host.invoke("system_idle_ms", {});
          perCall.push((performance.now() - t) / 100);
        }
        done(perCall);
      })();`),
  );
  const echoed = await run(bareBinary, ["--echo", String(BATCHES)], ["echo "], 0);
  echoRuns.push(echoed.seen["echo "].rest.split(",").map(Number));
}
await session.close();
const sorted = (xs) => [...xs].sort((a, b) => a - b);
const middle = (xs) => sorted(xs)[Math.floor(xs.length / 2)];
const worst = (xs) => sorted(xs)[xs.length - 1];
const echoWhat = "a script-message handler that only echoes, in a bare view";
figure({
  what: "bridge round trip of a trivial command, per call (median batch of 100 calls)",
  ours: bridgeRuns.map(middle),
  baseline: echoRuns.map(middle),
  baselineWhat: echoWhat,
});
figure({
  what: `bridge round trip, per call, slowest of ${BATCHES} batches of 100 calls in a run`,
  ours: bridgeRuns.map(worst),
  baseline: echoRuns.map(worst),
  baselineWhat: echoWhat,
});
rmSync(tmp, { recursive: true, force: true });
