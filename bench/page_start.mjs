// Page start in headless Chromium and in the host's web view: navigation start -> first paint of
// the root layout, against a bare React page built the same way, in the same engine and run. Both
// are built into a temporary folder (page/dist is left alone): node bench/page_start.mjs [host binary]
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inEachEngine, pageDir, serveDir, vite } from "./engines.mjs";
import { figure } from "./figure.mjs";

const hostBinary = process.argv[2];
const RUNS = 15;

const BARE_HTML = `<!doctype html>
<html lang="en">
  <head><meta charset="UTF-8" /><meta name="viewport" content="width=device-width, initial-scale=1" /><title>bare</title></head>
  <body><div id="root"></div><script type="module" src="./main.tsx"></script></body>
</html>
`;
const BARE_MAIN = `import { createRoot } from "react-dom/client";
createRoot(document.getElementById("root")!).render(<div style={{ flex: 1 }}>bare</div>);
`;

async function buildPage(projectRoot, outDir) {
  await vite.build({
    configFile: join(pageDir, "vite.config.ts"),
    root: projectRoot,
    logLevel: "error",
    build: { outDir, emptyOutDir: true },
  });
}

// Stamps the first animation frame after #root first gets content, in ms since navigation start.
function markRootPaint() {
  const observer = new MutationObserver(() => {
    const rootElement = document.getElementById("root");
    if (!rootElement || !rootElement.firstChild) return;
    observer.disconnect();
    requestAnimationFrame(() => setTimeout(() => (window.__rootPaintMs = performance.now()), 0));
  });
  observer.observe(document, { childList: true, subtree: true });
}

// Served into the head of both pages, so it runs before either page's own scripts in any engine.
const marker = `(${markRootPaint})();`;

async function timeStart(engine, url) {
  const tab = await engine.newTab();
  await tab.goto(url);
  const ms = await tab.waitFor(() => window.__rootPaintMs);
  await tab.close();
  return ms;
}

const tmp = mkdtempSync(join(tmpdir(), "lumetta-page-start-"));
try {
  const bareSrc = join(tmp, "bare-src");
  mkdirSync(bareSrc);
  writeFileSync(join(bareSrc, "index.html"), BARE_HTML);
  writeFileSync(join(bareSrc, "main.tsx"), BARE_MAIN);
  symlinkSync(join(pageDir, "node_modules"), join(bareSrc, "node_modules"));
  await buildPage(pageDir, join(tmp, "real"));
  await buildPage(bareSrc, join(tmp, "bare"));

  const real = await serveDir(join(tmp, "real"), { headScript: marker });
  const bare = await serveDir(join(tmp, "bare"), { headScript: marker });
  try {
    await inEachEngine(hostBinary, async (engine) => {
      await timeStart(engine, real.url);
      await timeStart(engine, bare.url);
      const times = { real: [], bare: [] };
      for (let i = 0; i < RUNS; i++) {
        times.real.push(await timeStart(engine, real.url));
        times.bare.push(await timeStart(engine, bare.url));
      }
      figure({
        what: `page start (${engine.name}): navigation to first paint of the root layout`,
        ours: times.real,
        baseline: times.bare,
        baselineWhat: "a bare React page",
      });
    });
  } finally {
    real.close();
    bare.close();
  }
} finally {
  rmSync(tmp, { recursive: true, force: true });
}
