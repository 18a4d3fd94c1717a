// Memory and start of the real host against a bare GTK web view at the main window's size, rounds
// interleaved: summed proportional set size (host and every process it started) at onboarding,
// signed in with a channel of 5,000 messages open, after scrolling up through all of it and after
// idling; the main thread's longest stall while the page saves 5,000 messages through the cache
// commands; load commit to DOMContentLoaded and to first contentful paint. Every memory point is
// read after the same settle of 5 s once it is reached (the bare view's times, "startup: done",
// the newest message shown, the first message shown), so the engine's collector and the
// allocator's scavenger get the same chance at each. Run under Xvfb and a private D-Bus session
// and key ring by bench/run.
//   node bench/footprint.mjs <lumetta> <bench_bare_webview> [--idle-minutes 10] [--rounds 3]
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { startCommunityServer } from "../testing/community-server/server.mjs";
import { call, onboardAndJoin, sleep, step } from "../tests/e2e/host/pageSteps.mjs";
import { startHostSession } from "../tests/e2e/host/webdriver.mjs";
import { pageDir, vite } from "./engines.mjs";
import { figure } from "./figure.mjs";
import { runUntil, treePss } from "./processes.mjs";

const { positionals, values } = parseArgs({
  allowPositionals: true,
  options: { "idle-minutes": { type: "string", default: "10" }, rounds: { type: "string", default: "3" } },
});
const [binary, bareBinary] = positionals;
const IDLE_MINUTES = Number(values["idle-minutes"]);
const ROUNDS = Number(values.rounds);
const MESSAGES = 5000;
const PAGE = 100; // the server's history page: the page saves history a page at a time
const SETTLE_MS = 5000;
const tmp = mkdtempSync(join(tmpdir(), "lumetta-bench-footprint-"));

// The cache calls the page's own store makes to save 5,000 messages, recorded in Node: the schema
// first (not timed), then the pages of history.
async function recordedSaves() {
  const server = await vite.createServer({ root: pageDir, configFile: false, logLevel: "error", appType: "custom", server: { middlewareMode: true, hmr: false } });
  try {
    const { createSqlStore } = await server.ssrLoadModule("/src/core/localStore/sqlStore.ts");
    const calls = [];
    const db = {
      exec: async (sql) => void calls.push(["local_db_exec", sql]),
      run: async (sql, params) => void calls.push(["local_db_run", sql, JSON.stringify(params)]),
      query: async (sql, params) => (calls.push(["local_db_query", sql, JSON.stringify(params)]), []),
      batch: async (statements) => void calls.push(["local_db_run_batch", statements.map(({ sql, params }) => ({ sql, paramsJson: JSON.stringify(params) }))]),
    };
    const store = createSqlStore(() => db);
    await store.ensureLocalSchema("x");
    const schemaCalls = calls.length;
    const message = (i) => ({
      id: 700_000 + i,
      content: `Message ${i}: ` + "a plain line of chat about the evening's match, with a link or two ".repeat(2),
      senderId: "x7Qm4sKpL0c2T9vWbYfRzA1nE5hJ8uGdOi3MqPk6Vw0",
      senderName: i % 3 ? "bob" : "alice",
      timestamp: new Date(Date.UTC(2031, 3, 2, 8, 0, 0) + i * 1000).toISOString(),
      reactions: i % 5 ? null : [{ emoji: "👍", users: ["alice", "bob"] }],
    });
    for (let start = 0; start < MESSAGES; start += PAGE)
      await store.saveCachedMessages("x", "https://chat.example.org", "1042", Array.from({ length: PAGE }, (_, i) => message(start + i)));
    return { calls, schemaCalls };
  } finally {
    await server.close();
  }
}

// In the page: replays `calls` (from `start` on, timed) one after another as the store does, while
// a probe sends a trivial command every 2 ms and an animation-frame loop notes its gaps. The probe
// is answered on the GTK main thread, so its longest round trip is the longest the main thread
// left a message from the page waiting (the cache commands themselves run off it, in order).
const REPLAY = `
  const [calls, start, identityPublicKey, done] = arguments;
  (async () => {
    const host = window.__LUMETTA_HOST__;
    const invoke = ([name, sql, paramsJson]) =>
      name === "system_idle_ms" ? host.invoke(name, {})
      : name === "local_db_run_batch" ? host.invoke(name, { identityPublicKey, statements: sql })
      : host.invoke(name, paramsJson === undefined ? { identityPublicKey, sql } : { identityPublicKey, sql, paramsJson });
    for (let i = 0; i < start; i++) await invoke(calls[i]);
    let saving = true;
    let frameGap = 0;
    let last = performance.now();
    const frame = () => {
      const now = performance.now();
      frameGap = Math.max(frameGap, now - last);
      last = now;
      if (saving) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    let probeMax = 0;
    const probe = (async () => {
      while (saving) {
        const t = performance.now();
        await host.invoke("system_idle_ms", {});
        probeMax = Math.max(probeMax, performance.now() - t);
        await new Promise((r) => setTimeout(r, 2));
      }
    })();
    const t0 = performance.now();
    for (let i = start; i < calls.length; i++) await invoke(calls[i]);
    const total = performance.now() - t0;
    saving = false;
    await probe;
    done({ total, frameGap, probeMax });
  })().catch((error) => done({ error: String(error) }));`;

async function replay(session, calls, start, identity) {
  const answer = await session.executeAsync(REPLAY, [calls, start, identity]);
  if (answer.error) throw new Error("saving in the page failed: " + answer.error);
  return answer;
}

// From the response's start (the load commit) in page milliseconds: the navigation entry, or the
// older timing record where a page served by the host has no entry.
const PAGE_TIMES = `
  const done = arguments[0];
  const nav = performance.getEntriesByType("navigation")[0];
  const t = performance.timing;
  const commit = nav ? nav.responseStart : t.responseStart - performance.timeOrigin;
  const dom = nav ? nav.domContentLoadedEventEnd : t.domContentLoadedEventEnd - performance.timeOrigin;
  const paint = () => performance.getEntriesByType("paint").find((e) => e.name === "first-contentful-paint");
  const answer = () => done({ dom: dom - commit, paint: paint() ? paint().startTime - commit : null, from: nav ? "entry" : "timing" });
  const wait = (n) => (paint() || n === 0 ? answer() : setTimeout(() => wait(n - 1), 100));
  wait(60);`;

const MESSAGE_TEXTS = `return [...document.querySelectorAll("[data-message-id] .message-content")].map((e) => e.textContent.trim());`;

async function signedInRound(round, saves) {
  const data = join(tmp, `session-${round}`);
  mkdirSync(data, { recursive: true });
  const wrapper = join(data, "host.sh");
  const pidFile = join(data, "host-pid");
  writeFileSync(wrapper, `#!/bin/sh\necho $$ > "${pidFile}"\nexec "${binary}" "$@" > /dev/null\n`);
  chmodSync(wrapper, 0o755);
  const community = await startCommunityServer({ port: 0 });
  const session = await startHostSession(wrapper, { env: { XDG_DATA_HOME: join(data, "data"), XDG_CACHE_HOME: join(data, "cache") } });
  const out = {};
  try {
    await session.setScriptTimeout(600_000);
    const pid = Number(readFileSync(pidFile, "utf8"));
    out.times = await session.executeAsync(PAGE_TIMES);
    const general = community.chat.model.channels.find((c) => c.name === "general").id;
    community.history.seed(general, MESSAGES, { senderName: "bob", content: (i) => `message ${i}` });
    await onboardAndJoin(session, community, `bench${round}`);
    await session.execute(`document.querySelector('[data-testid="channel-row"][data-channel-id="${general}"]')?.click();`);
    await step(session, "the newest message", async (s) => (await s.execute(MESSAGE_TEXTS)).includes(`message ${MESSAGES}`), 60_000);
    await sleep(SETTLE_MS);
    out.open = treePss(pid);

    // Up to the first message, as far up as the list goes each time, until it is shown.
    let rows = 0;
    const deadline = Date.now() + 600_000;
    for (;;) {
      const state = await session.execute(`
        const list = document.querySelector('[data-testid="message-scroller"]');
        // A scroll event comes only with a change: off the top and back, as a user's wheel does.
        list.scrollTop = list.scrollTop === 0 ? 60 : 0;
        const texts = [...document.querySelectorAll("[data-message-id] .message-content")].map((e) => e.textContent.trim());
        return { rows: document.querySelectorAll("[data-message-id]").length, top: texts.includes("message 1") };`);
      rows = Math.max(rows, state.rows);
      if (state.top) break;
      if (Date.now() > deadline) throw new Error("the first message was never shown");
      await sleep(150);
    }
    out.rows = rows;
    await sleep(SETTLE_MS);
    out.scrolled = treePss(pid);
    await sleep(IDLE_MINUTES * 60_000);
    out.idle = treePss(pid);

    // The same number of trivial commands, then the saves into the signed-in identity's cache
    // (only its cache opens), under the same monitors.
    const identity = JSON.parse((await call(session, "keychain_get", { account: "identity" })).value).publicKey;
    const trivial = saves.calls.map(() => ["system_idle_ms"]);
    out.trivial = await replay(session, trivial, saves.schemaCalls, identity);
    out.save = await replay(session, saves.calls, saves.schemaCalls, identity);
    await call(session, "identity_wipe", { account: "identity" });
  } finally {
    await session.close();
    const pid = Number(readFileSync(pidFile, "utf8"));
    try {
      process.kill(pid);
    } catch {}
    for (let i = 0; i < 200; i++) {
      try {
        process.kill(pid, 0);
      } catch {
        break;
      }
      await sleep(50);
    }
    await community.close();
  }
  return out;
}

const saves = await recordedSaves();
const bare = [];
const onboarding = [];
const rounds = [];
for (let round = 0; round < ROUNDS; round++) {
  const b = await runUntil(bareBinary, ["--size", "1200x800"], ["windows created", "times "], SETTLE_MS);
  const [dom, paint] = b.seen["times "].rest.split(" ").map(Number);
  bare.push({ pss: b.pss, dom, paint });
  const env = { ...process.env, XDG_DATA_HOME: join(tmp, `onboarding-${round}`, "data"), XDG_CACHE_HOME: join(tmp, `onboarding-${round}`, "cache") };
  onboarding.push((await runUntil(binary, [], ["startup: done"], SETTLE_MS, env)).pss);
  rounds.push(await signedInRound(round, saves));
}

const mib = (kib) => kib / 1024;
const bareWhat = "a bare GTK window with one web view on a one-letter page, 1200×800";
const best = (xs) => Math.min(...xs);
const verdict = (ok, goal) => `goal ${goal}: ${ok ? "met" : "not met"}`;
const barePss = bare.map((b) => mib(b.pss));
const onb = onboarding.map(mib);
figure({ what: "memory (PSS, host and its helpers) idle at onboarding", ours: onb, baseline: barePss, baselineWhat: bareWhat, unit: "MiB", best: true,
  note: verdict(best(onb) / best(barePss) <= 1.2, "≤ 1.2×") });
const open = rounds.map((r) => mib(r.open));
figure({ what: `memory signed in, a channel of ${MESSAGES} messages open`, ours: open, baseline: barePss, baselineWhat: bareWhat, unit: "MiB", best: true,
  note: verdict(best(open) / best(barePss) <= 1.5, "≤ 1.5×") + "; under the web driver's automation" });
const scrolled = rounds.map((r) => mib(r.scrolled));
figure({ what: `memory after scrolling up through all ${MESSAGES} messages`, ours: scrolled, baseline: open, baselineWhat: "right after opening the channel, same run", unit: "MiB", best: true,
  note: verdict(best(scrolled) / best(open) <= 1.1, "≤ 1.10×") + `; at most ${Math.max(...rounds.map((r) => r.rows))} rows in the page at once` });
const idle = rounds.map((r) => mib(r.idle));
// Noise: how far the same point lies apart between rounds.
const noise = Math.max(0.02, (Math.max(...scrolled) - Math.min(...scrolled)) / best(scrolled));
figure({ what: `memory after ${IDLE_MINUTES} idle minutes`, ours: idle, baseline: scrolled, baselineWhat: "at the start of the idle time", unit: "MiB", best: true,
  note: verdict(best(idle) / best(scrolled) <= 1 + noise, `no growth beyond noise (±${(noise * 100).toFixed(1)}% between rounds)`) });
const probe = rounds.map((r) => r.save.probeMax);
figure({ what: `longest main-thread stall while saving ${MESSAGES} messages (a trivial command's round trip every 2 ms)`, ours: probe,
  baseline: rounds.map((r) => r.trivial.probeMax), baselineWhat: `the same probe while the page sends as many trivial commands (${saves.calls.length - saves.schemaCalls})`, best: true,
  note: verdict(best(probe) < 16, "< 16 ms") });
figure({ what: `longest gap between the page's animation frames while saving ${MESSAGES} messages`, ours: rounds.map((r) => r.save.frameGap),
  baseline: rounds.map((r) => r.trivial.frameGap), baselineWhat: "the same while sending as many trivial commands", best: true });
const total = rounds.map((r) => r.save.total);
figure({ what: `saving ${MESSAGES} messages in pages of ${PAGE} through the cache commands, total`, ours: total, baseline: rounds.map((r) => r.trivial.total),
  baselineWhat: "as many trivial commands", best: true, note: verdict(best(total) < 1000, "< 1 s") });
const dom = rounds.map((r) => r.times.dom);
figure({ what: "load commit → DOMContentLoaded of the main window's page", ours: dom, baseline: bare.map((b) => b.dom), baselineWhat: bareWhat, best: true,
  note: verdict(best(dom) / best(bare.map((b) => b.dom)) <= 3, "≤ 3×") + "; page clocks from the navigation's response start" });
const painted = rounds.map((r) => r.times.paint).filter((p) => p !== null);
if (painted.length)
  figure({ what: "load commit → first contentful paint of the main window, which is shown after the 1.5 s hand-over", ours: painted, baseline: bare.map((b) => b.paint),
    baselineWhat: bareWhat, best: true });
else console.log("footprint: first contentful paint of the main window | not reported by this web view");
rmSync(tmp, { recursive: true, force: true });
