// The channel message view against the local community server, in headless Chromium and in the
// host's web view: opening a channel of 5,000 held messages (time to the first painted rows, and
// rows in the page), then scrolling up through 1,000 messages (frames slower than 1.5 frame
// times), each against a plain list of the same texts in the same engine, as many rows on both
// sides. Goal: first rows in under 100 ms. node bench/message_list.mjs [host binary]
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { inEachEngine, pageDir, root, serveDir, vite } from "./engines.mjs";
import { figure } from "./figure.mjs";

const { startCommunityServer } = await import(pathToFileURL(join(root, "testing/community-server/server.mjs")).href);
const hostBinary = process.argv[2];
const HELD = 5_000;
const SCROLLED = 1_000;
const RUNS = 9;
const GOAL_MS = 100;

// In the page: mounts (the view or the baseline) and answers ms until the first frame painted
// after rows exist, and how many rows the page then holds.
async function firstRows(page, mount) {
  return page.evaluate(async (which) => {
    const h = window.messagesHarness;
    h.unmount();
    await new Promise((r) => requestAnimationFrame(() => r()));
    const start = performance.now();
    const seen = new Promise((resolve) => {
      const check = () => document.querySelector(".message-row") && (observer.disconnect(), resolve());
      const observer = new MutationObserver(check);
      observer.observe(document.body, { childList: true, subtree: true });
    });
    if (which === "view") h.mount(window.__bench.serverUrl, window.__bench.channel);
    else h.mountBaseline(window.__bench.messages.slice(-window.__bench.rows));
    await seen;
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    return { ms: performance.now() - start, rows: document.querySelectorAll(".message-row").length };
  }, mount);
}

// In the page: scrolls up 120 px a frame until the top row is `count` messages older than at
// the start; answers the frame count and the frames slower than 1.5 frame times.
async function scrollUp(page, count) {
  return page.evaluate(async (wanted) => {
    // A list just mounted may not be in the page yet.
    let scroller;
    while (!(scroller = document.querySelector('[data-testid="message-scroller"]'))) await new Promise((r) => requestAnimationFrame(r));
    scroller.scrollTop = scroller.scrollHeight;
    await new Promise((r) => setTimeout(r, 300));
    const topId = () => {
      for (const row of scroller.querySelectorAll(".message-row")) {
        if (row.offsetTop + row.offsetHeight > scroller.scrollTop) return Number(row.dataset.messageId);
      }
      return NaN;
    };
    const startId = topId();
    const deltas = [];
    let last = performance.now();
    await new Promise((resolve) => {
      const step = (now) => {
        deltas.push(now - last);
        last = now;
        scroller.scrollTop -= 120;
        if (startId - topId() >= wanted || deltas.length > 5_000) resolve();
        else requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    const frame = [...deltas].sort((a, b) => a - b)[Math.floor(deltas.length / 2)];
    return { frames: deltas.length, slow: deltas.filter((d) => d > frame * 1.5).length, frameMs: frame };
  }, count);
}

// A production build of the test harness page, into a temporary folder (page/dist is left alone).
const out = mkdtempSync(join(tmpdir(), "lumetta-message-list-"));
const harnessHtml = join(pageDir, "tests/e2e/fixtures/messagesHarness.html");
await vite.build({
  configFile: join(pageDir, "vite.config.ts"),
  root: pageDir,
  logLevel: "error",
  build: { outDir: out, emptyOutDir: true, rollupOptions: { input: harnessHtml } },
});
const site = await serveDir(out);
const server = await startCommunityServer();
try {
  const bob = server.chat.createUser({ username: "bob", role: "admin" });
  const created = await bob.call("POST", "/channels", { name: "bench", type: "text" });
  const channel = { id: String(created.body.id), name: "bench", type: "text", position: 0 };
  const messages = server.history.seed(channel.id, HELD, { senderId: bob.publicKey, senderName: "bob", stepMs: 20_000 });

  await inEachEngine(hostBinary, async (engine) => {
    const page = await engine.newTab({ width: 1000, height: 700 });
    await page.goto(`${site.url}tests/e2e/fixtures/messagesHarness.html`);
    await page.waitFor(() => "messagesHarness" in window);
    await page.interact();
    const key = await page.evaluate((url) => window.messagesHarness.signIn(url), server.url);
    server.chat.setOwner(key, { username: "harness" });
    await page.evaluate(
      ({ url, ch, list }) => {
        window.__bench = { serverUrl: url, channel: ch, messages: list };
        window.messagesHarness.hold(url, ch.id, list);
      },
      { url: server.url, ch: channel, list: messages },
    );

    // The baseline draws exactly as many rows as the view puts in the page.
    const rows = (await firstRows(page, "view")).rows;
    await page.evaluate((n) => (window.__bench.rows = n), rows);
    const baselineRows = (await firstRows(page, "baseline")).rows;
    const view = [];
    const bare = [];
    for (let i = 0; i < RUNS; i++) {
      view.push((await firstRows(page, "view")).ms);
      bare.push((await firstRows(page, "baseline")).ms);
    }
    figure({
      what: `message list (${engine.name}): first rows of a channel of ${HELD} held messages, ${rows} rows, goal under ${GOAL_MS} ms`,
      ours: view,
      baseline: bare,
      baselineWhat: `plain list of the same ${baselineRows} texts`,
    });

    await firstRows(page, "view");
    const scrolled = await scrollUp(page, SCROLLED);
    await page.evaluate(() => window.messagesHarness.mountBaseline(window.__bench.messages.slice(-(1_200))));
    const plain = await scrollUp(page, SCROLLED);
    await page.close();
    // Slow frames are few and whole: counts, and a ratio only when the baseline has any.
    const share = (r) => r.slow / r.frames;
    figure({
      what: `message list (${engine.name}): slow frames (over 1.5 frame times) scrolling up through ${SCROLLED} messages`,
      ours: [scrolled.slow],
      baseline: [plain.slow],
      baselineWhat: "plain list of the same texts",
      unit: "frames",
      ratio: plain.slow === 0 ? "n/a (baseline has none)" : (share(scrolled) / share(plain)).toFixed(2),
      note: `of ${scrolled.frames} and ${plain.frames} frames`,
    });
  });
} finally {
  site.close();
  await server.close();
  rmSync(out, { recursive: true, force: true });
}
