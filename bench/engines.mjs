// The web engines a page benchmark runs in, behind one small interface: Debian's headless
// Chromium, and the real host's own web view (WebKitGTK) driven by WebKitWebDriver with
// automation on. The host holds its top frame on its own origin, so pages under test load in a
// frame that fills its main window; both engines are handed the same URLs.
//   const engine = await chromiumEngine() or await hostEngine(binary)
//   const tab = await engine.newTab({ width, height }); await tab.goto(url);
//   await tab.evaluate(fn, arg); await tab.waitFor(fn, arg); await tab.close(); await engine.close();
//   await tab.interact(): a real click into the page's corner, a user's first touch.
//   The host's engine also has its process id and `invoke(name, args)`, a command through its bridge.
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { dirname, extname, join, normalize } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { call } from "../tests/e2e/host/pageSteps.mjs";
import { startHostSession } from "../tests/e2e/host/webdriver.mjs";

export const root = join(dirname(fileURLToPath(import.meta.url)), "..");
export const pageDir = join(root, "page");
export const requireFromPage = createRequire(join(pageDir, "package.json"));
export const vite = await import(pathToFileURL(requireFromPage.resolve("vite")).href);
const playwright = await import(pathToFileURL(requireFromPage.resolve("playwright-core")).href);
const chromium = playwright.chromium ?? playwright.default.chromium;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function chromiumPath() {
  if (process.env.LUMETTA_CHROMIUM) return process.env.LUMETTA_CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    return "/usr/bin/chromium";
  }
}

// Headless Chromium with `args` added; its sandbox is off only when running as root.
export function launchChromium(args = []) {
  const base = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"];
  if (process.getuid?.() === 0) base.push("--no-sandbox");
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: [...base, ...args] });
}

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".woff2": "font/woff2", ".ico": "image/x-icon", ".wasm": "application/wasm" };

// A static server for a built folder on 127.0.0.1, uncached. `headScript`, if given, runs first
// in every HTML page it serves (before the page's own scripts, in any engine).
export function serveDir(dir, { headScript } = {}) {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
    let file = join(dir, path);
    if (path === "/") file = join(dir, "index.html");
    if (!file.startsWith(dir) || !existsSync(file) || !statSync(file).isFile()) return res.writeHead(404).end();
    let body = readFileSync(file);
    if (headScript && extname(file) === ".html") body = body.toString("utf8").replace(/<head>/i, `<head><script>${headScript}</script>`);
    res.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream", "cache-control": "no-store" });
    res.end(body);
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () => resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() })),
  );
}

export async function chromiumEngine() {
  const browser = await launchChromium();
  return {
    name: "Chromium",
    async newTab({ width = 1200, height = 800 } = {}) {
      const context = await browser.newContext({ viewport: { width, height } });
      const page = await context.newPage();
      return {
        goto: (url) => page.goto(url),
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        interact: () => page.mouse.click(1, 1),
        waitFor: (fn, arg, timeoutMs = 30_000) => page.waitForFunction(fn, arg, { timeout: timeoutMs }).then((h) => h.jsonValue()),
        close: () => context.close(),
      };
    },
    close: () => browser.close(),
  };
}

// The host's main window under the web driver (a display and a D-Bus session must exist: bench/run
// gives both). One tab at a time: a frame over the whole window, replaced on every goto.
export async function hostEngine(binary) {
  const tmp = mkdtempSync(join(tmpdir(), "lumetta-bench-engine-"));
  const wrapper = join(tmp, "host.sh");
  const pidFile = join(tmp, "host-pid");
  writeFileSync(wrapper, `#!/bin/sh\necho $$ > "${pidFile}"\nexec "${binary}" "$@" > /dev/null\n`);
  chmodSync(wrapper, 0o755);
  const session = await startHostSession(wrapper);
  await session.setScriptTimeout(600_000);
  await sleep(2000); // past the hand-over to the main window
  const inTop = (script, args) => session.switchToFrame(null).then(() => session.execute(script, args));
  return {
    name: "WebKitGTK",
    pid: Number(readFileSync(pidFile, "utf8")),
    // A host command from the host's own page, through its bridge; a refusal throws its text.
    async invoke(name, args) {
      await session.switchToFrame(null);
      const answer = await call(session, name, args);
      if (answer && "error" in answer) throw new Error(`${name}: ${JSON.stringify(answer.error)}`);
      return answer?.value;
    },
    // A script in the host's own page (its top frame).
    run: inTop,
    async newTab({ width = 1200, height = 800 } = {}) {
      return {
        async goto(url) {
          await inTop(
            `const [url, width, height] = arguments;
             document.getElementById("bench-frame")?.remove();
             const frame = document.createElement("iframe");
             frame.id = "bench-frame";
             frame.style.cssText = "position:fixed;left:0;top:0;border:0;z-index:2147483647;background:#0a0a0a;width:" + width + "px;height:" + height + "px";
             frame.onload = () => (frame.dataset.loaded = "1");
             frame.src = url;
             document.body.appendChild(frame);`,
            [url, width, height],
          );
          const deadline = Date.now() + 30_000;
          while (!(await inTop('return document.getElementById("bench-frame")?.dataset.loaded === "1";'))) {
            if (Date.now() > deadline) throw new Error("the frame did not load " + url);
            await sleep(20);
          }
          await session.switchToFrame("#bench-frame");
        },
        evaluate: (fn, arg) => evaluateIn(session, fn, arg),
        // WebKit runs animation frames of a frame from another origin at half rate until the
        // user has touched it.
        async interact() {
          await session.switchToFrame(null);
          await session.clickAt(1, 1);
          await session.switchToFrame("#bench-frame");
        },
        async waitFor(fn, arg, timeoutMs = 30_000) {
          const deadline = Date.now() + timeoutMs;
          for (;;) {
            const value = await evaluateIn(session, fn, arg);
            if (value) return value;
            if (Date.now() > deadline) throw new Error("timed out waiting for " + String(fn).slice(0, 80));
            await sleep(20);
          }
        },
        close: () => inTop('document.getElementById("bench-frame")?.remove();'),
      };
    },
    // Closing the session leaves the program running; it is ended by its id.
    async close() {
      await session.close();
      const pid = Number(readFileSync(pidFile, "utf8"));
      try {
        process.kill(pid);
      } catch {}
      while (existsSync(`/proc/${pid}`)) await sleep(50);
      rmSync(tmp, { recursive: true, force: true });
    },
  };
}

// Runs fn(arg) in the current frame, awaiting what it returns; an exception comes back as an error.
async function evaluateIn(session, fn, arg) {
  const answer = await session.executeAsync(
    `const [arg, done] = arguments;
     Promise.resolve().then(() => (${fn.toString()})(arg)).then(
       (value) => done({ value: value === undefined ? null : value }),
       (error) => done({ error: String(error) + (error && error.stack ? "\\n" + error.stack : "") }));`,
    [arg ?? null],
  );
  if (answer.error) throw new Error(answer.error);
  return answer.value;
}

// Runs `body(engine)` in Chromium, then in the host's web view when the host binary is given.
export async function inEachEngine(hostBinary, body) {
  const opens = [chromiumEngine, ...(hostBinary ? [() => hostEngine(hostBinary)] : [])];
  for (const open of opens) {
    const engine = await open();
    try {
      await body(engine);
    } finally {
      await engine.close();
    }
  }
  if (!hostBinary) console.log("(the host's web view is measured when the host binary is given: node <bench> build/lumetta, as bench/run does)");
}
