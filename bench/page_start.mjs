// Page start in headless Chromium: navigation start -> first paint of the root layout, against
// a bare React page built the same way, in one run. Both are built into a temporary folder
// (page/dist is left alone): node bench/page_start.mjs
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync, existsSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, extname, join, normalize } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { figure } from "./figure.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const pageDir = join(root, "page");
const requireFromPage = createRequire(join(pageDir, "package.json"));
const { build } = await import(pathToFileURL(requireFromPage.resolve("vite")).href);
const playwright = await import(pathToFileURL(requireFromPage.resolve("playwright-core")).href);
const chromium = playwright.chromium ?? playwright.default.chromium;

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
  await build({
    configFile: join(pageDir, "vite.config.ts"),
    root: projectRoot,
    logLevel: "error",
    build: { outDir, emptyOutDir: true },
  });
}

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".woff2": "font/woff2", ".ico": "image/x-icon" };

function serve(dir) {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
    let file = join(dir, path === "/" ? "index.html" : path);
    if (!file.startsWith(dir) || !existsSync(file) || file.endsWith("/")) file = join(dir, "index.html");
    try {
      const body = readFileSync(file);
      res.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream", "cache-control": "no-store" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () => resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() })),
  );
}

function chromiumPath() {
  if (process.env.LUMETTA_CHROMIUM) return process.env.LUMETTA_CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    return "/usr/bin/chromium";
  }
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

async function timeStart(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(markRootPaint);
  await page.goto(url);
  const ms = await page.waitForFunction(() => window.__rootPaintMs, undefined, { timeout: 30000 }).then((h) => h.jsonValue());
  await context.close();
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

  const real = await serve(join(tmp, "real"));
  const bare = await serve(join(tmp, "bare"));
  const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
  try {
    await timeStart(browser, real.url);
    await timeStart(browser, bare.url);
    const times = { real: [], bare: [] };
    for (let i = 0; i < RUNS; i++) {
      times.real.push(await timeStart(browser, real.url));
      times.bare.push(await timeStart(browser, bare.url));
    }
    figure({
      what: "page start (Chromium): navigation to first paint of the root layout",
      ours: times.real,
      baseline: times.bare,
      baselineWhat: "a bare React page",
    });
  } finally {
    await browser.close();
    real.close();
    bare.close();
  }
} finally {
  rmSync(tmp, { recursive: true, force: true });
}
