// The real host as a process seen from outside: its log, its journal, its windows, its exit,
// and the status-notifier watcher that stands in for the desktop's panel.
import { execFileSync, spawn } from "node:child_process";
import { existsSync, readdirSync, readFileSync, writeFileSync, chmodSync } from "node:fs";
import { join } from "node:path";

const root = new URL("../../..", import.meta.url).pathname;
const dataDir = () => join(process.env.XDG_DATA_HOME, "q-vorn.lumetta");
export const logFile = () => join(dataDir(), "logs", "lumetta.log");
export const tmpDir = () => process.env.E2E_TMP;

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function waitFor(what, check, ms = 20000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}; windows:\n${windows()}`);
    await sleep(50);
  }
}

export const logText = () => (existsSync(logFile()) ? readFileSync(logFile(), "utf8") : "");
export const waitForLog = (text, ms) => waitFor(`log line "${text}"`, () => logText().includes(text), ms);

// Every line of every session file, oldest file first.
export function journalLines() {
  const dir = join(dataDir(), "logs", "journal");
  if (!existsSync(dir)) return [];
  return readdirSync(dir)
    .filter((name) => name.endsWith(".ndjson"))
    .sort()
    .flatMap((name) => readFileSync(join(dir, name), "utf8").split("\n").filter(Boolean).map((l) => JSON.parse(l)));
}

// "<title>\t<w>x<h>\t<viewable|hidden>" lines of the display's top-level windows.
export const windows = () => execFileSync(join(process.env.E2E_BUILD, "x_tool"), ["list"], { encoding: "utf8" });
export const closeWindow = (title) => execFileSync(join(process.env.E2E_BUILD, "x_tool"), ["close", title]);
export function screenshot(name) {
  try {
    execFileSync("bash", ["-c", `xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$0"`, join(root, "test-artifacts", `${name}.png`)]);
  } catch {}
}

// A wrapper the web driver starts in the host's place: it records the host's exit status.
export function exitRecordingBinary() {
  const wrapper = join(tmpDir(), "lumetta-wrapper.sh");
  const status = join(tmpDir(), "lumetta-exit-status");
  writeFileSync(wrapper, `#!/bin/sh\n"${process.env.LUMETTA_BINARY}" "$@"\necho $? > "${status}"\n`);
  chmodSync(wrapper, 0o755);
  return {
    binary: wrapper,
    status: () => (existsSync(status) ? Number(readFileSync(status, "utf8").trim()) : null),
  };
}

// The panel: owns the watcher name and describes the item that registers.
export async function startWatcher() {
  const out = join(tmpDir(), "status-notifier-item.json");
  const script = join(root, "tests/support/status_notifier_watcher.py");
  const child = spawn("/usr/bin/python3", [script, "serve", out], { stdio: ["ignore", "pipe", "inherit"] });
  await new Promise((resolve, reject) => {
    child.stdout.on("data", (d) => String(d).includes("watcher: ready") && resolve());
    child.on("exit", (code) => reject(new Error(`the watcher ended with ${code}`)));
  });
  return {
    item: () => waitFor("the tray item", () => existsSync(out) && JSON.parse(readFileSync(out, "utf8"))),
    click: (label) => execFileSync("/usr/bin/python3", [script, "click", out, label]),
    stop: () => child.kill(),
  };
}

// Calls a host command from the page: {value} or {error}.
export const invoke = (session, name, args) =>
  session.executeAsync(
    `const [name, args, done] = arguments;
     window.__LUMETTA_HOST__.invoke(name, args).then((value) => done({ value }), (error) => done({ error }));`,
    [name, args],
  );
