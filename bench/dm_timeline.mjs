// The direct-message fold in headless Chromium: buildDmTimeline over 10,000 entries (messages,
// edits, reactions, deletions), against a baseline that only sorts the same entries and parses
// each payload once, the least any fold must do. Goal: under 50 ms. node bench/dm_timeline.mjs
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { figure } from "./figure.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const pageDir = join(root, "page");
const requireFromPage = createRequire(join(pageDir, "package.json"));
const { build } = await import(pathToFileURL(requireFromPage.resolve("vite")).href);
const playwright = await import(pathToFileURL(requireFromPage.resolve("playwright-core")).href);
const chromium = playwright.chromium ?? playwright.default.chromium;

const ENTRIES = 10_000;
const RUNS = 31;
const GOAL_MS = 50;

const ENTRY_MODULE = `
import { buildDmTimeline } from ${JSON.stringify(join(pageDir, "src/chat/dm/dmTimeline.ts"))};
import { ANA, BO, del, edit, msg, react } from ${JSON.stringify(join(pageDir, "src/chat/dm/testEntries.ts"))};

function conversation(count) {
  const entries = [];
  for (let id = 1; id <= count; id++) {
    const target = Math.max(1, id - (id % 8) - 1);
    const kind = id % 10;
    if (kind < 5) entries.push(msg(id, id % 2 ? ANA : BO, "message " + id, id > 3 && kind === 0 ? id - 3 : undefined));
    else if (kind < 8) entries.push(react(id, id % 3 ? BO : ANA, target, kind === 7 ? "🎉" : "👍", id % 4 !== 0, id));
    else if (kind === 8) entries.push(edit(id, target % 2 ? ANA : BO, target, "edited " + id, id));
    else entries.push(del(id, target % 2 ? ANA : BO, target));
  }
  // Relay order is not guaranteed; the fold sorts.
  return entries.reverse();
}

function baseline(entries) {
  const sorted = [...entries].sort((a, b) => a.id - b.id);
  let kinds = 0;
  for (const entry of sorted) kinds += JSON.parse(entry.content.slice(4)).t.length;
  return kinds;
}

window.__dmBench = { buildDmTimeline, baseline, conversation };
`;

function chromiumPath() {
  if (process.env.LUMETTA_CHROMIUM) return process.env.LUMETTA_CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    return "/usr/bin/chromium";
  }
}

const tmp = mkdtempSync(join(tmpdir(), "lumetta-dm-timeline-"));
try {
  const entry = join(tmp, "entry.js");
  writeFileSync(entry, ENTRY_MODULE);
  await build({
    configFile: false,
    root: tmp,
    logLevel: "error",
    build: {
      outDir: join(tmp, "out"),
      lib: { entry, formats: ["iife"], name: "dmBench", fileName: () => "bench.js" },
      minify: true,
    },
  });
  const script = readFileSync(join(tmp, "out", "bench.js"), "utf8");

  const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
  try {
    const page = await browser.newPage();
    await page.setContent("<!doctype html><title>dm timeline</title>");
    await page.addScriptTag({ content: script });
    const result = await page.evaluate(
      ({ count, runs }) => {
        const { buildDmTimeline, baseline, conversation } = window.__dmBench;
        const entries = conversation(count);
        const fold = [];
        const base = [];
        let messages = 0;
        for (let i = 0; i < runs; i++) {
          let start = performance.now();
          messages = buildDmTimeline(entries).length;
          fold.push(performance.now() - start);
          start = performance.now();
          baseline(entries);
          base.push(performance.now() - start);
        }
        return { fold, base, messages };
      },
      { count: ENTRIES, runs: RUNS },
    );
    figure({
      what: `dm timeline (Chromium): folding ${ENTRIES} entries into ${result.messages} messages, goal under ${GOAL_MS} ms`,
      ours: result.fold,
      baseline: result.base,
      baselineWhat: "sorting and parsing the same entries only",
    });
  } finally {
    await browser.close();
  }
} finally {
  rmSync(tmp, { recursive: true, force: true });
}
