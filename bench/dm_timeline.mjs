// The direct-message fold in headless Chromium and in the host's web view: buildDmTimeline over
// 10,000 entries (messages, edits, reactions, deletions), against a baseline that only sorts the
// same entries and parses each payload once, the least any fold must do, in the same engine.
// Goal: under 50 ms. node bench/dm_timeline.mjs [host binary]
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inEachEngine, pageDir, serveDir, vite } from "./engines.mjs";
import { figure } from "./figure.mjs";

const hostBinary = process.argv[2];

const ENTRIES = 10_000;
const RUNS = 31;
const GOAL_MS = 50;

const ENTRY_MODULE = `
import { buildDmTimeline } from ${JSON.stringify(join(pageDir, "src/chat/directMessages/format/dmTimeline.ts"))};
import { ANA, BO, del, edit, msg, react } from ${JSON.stringify(join(pageDir, "src/chat/directMessages/format/testEntries.ts"))};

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

const tmp = mkdtempSync(join(tmpdir(), "lumetta-dm-timeline-"));
try {
  const entry = join(tmp, "entry.js");
  writeFileSync(entry, ENTRY_MODULE);
  await vite.build({
    configFile: false,
    root: tmp,
    logLevel: "error",
    build: {
      outDir: join(tmp, "out"),
      lib: { entry, formats: ["iife"], name: "dmBench", fileName: () => "bench.js" },
      minify: true,
    },
  });
  writeFileSync(join(tmp, "out", "index.html"), '<!doctype html><html><head><title>dm timeline</title></head><body><script src="bench.js"></script></body></html>');
  const site = await serveDir(join(tmp, "out"));
  try {
    await inEachEngine(hostBinary, async (engine) => {
      const tab = await engine.newTab();
      await tab.goto(site.url);
      const result = await tab.evaluate(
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
      await tab.close();
      figure({
        what: `dm timeline (${engine.name}): folding ${ENTRIES} entries into ${result.messages} messages, goal under ${GOAL_MS} ms`,
        ours: result.fold,
        baseline: result.base,
        baselineWhat: "sorting and parsing the same entries only",
      });
    });
  } finally {
    site.close();
  }
} finally {
  rmSync(tmp, { recursive: true, force: true });
}
