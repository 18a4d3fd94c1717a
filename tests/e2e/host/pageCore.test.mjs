// The page's own title bar and journal client in the real host, driven through WebKitWebDriver.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { startHostSession } from "./webdriver.mjs";

const journalDir = join(process.env.XDG_DATA_HOME, "q-vorn.lumetta", "logs", "journal");
const logFile = join(process.env.XDG_DATA_HOME, "q-vorn.lumetta", "logs", "lumetta.log");

function journalLines() {
  const files = readdirSync(journalDir).filter((name) => name.startsWith("session-") && name.endsWith(".ndjson"));
  return files.flatMap((name) =>
    readFileSync(join(journalDir, name), "utf8")
      .split("\n")
      .filter(Boolean)
      .map((line) => JSON.parse(line)),
  );
}

async function until(check, what, ms = 15000) {
  const deadline = Date.now() + ms;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch {}
    if (Date.now() > deadline) throw new Error("timed out waiting for " + what);
    await new Promise((r) => setTimeout(r, 100));
  }
}

let session;
before(async () => {
  session = await startHostSession(process.env.LUMETTA_BINARY);
});
after(async () => {
  await session?.close();
});

const click = (name) => session.execute(`document.querySelector('[aria-label="${name}"]').click(); return true;`);

test("the title bar is drawn in the host window", async () => {
  await until(() => session.execute("return !!document.querySelector('[data-testid=window-title-bar]')"), "the title bar");
  const labels = await session.execute(
    "return [...document.querySelectorAll('[data-testid=window-title-bar] button')].map((b) => b.getAttribute('aria-label'))",
  );
  assert.deepEqual(labels, ["Minimize", "Maximize", "Close"]);
});

test("page events reach the session's journal file, cleaned", async () => {
  await session.execute("console.error('probe from the page ?token=abc'); return true;");
  const line = await until(
    () => journalLines().find((l) => l.src === "page" && l.ev === "console.error" && String(l.d?.msg).startsWith("probe")),
    "the console probe in the journal",
  );
  assert.equal(line.d.msg, "probe from the page ?token=[redacted]");
  assert.ok(journalLines().some((l) => l.src === "page" && l.ev === "app.page_load"), "app.page_load was journaled");
});

test("minimize and maximize reach the window commands without an error", async () => {
  await click("Minimize");
  await click("Maximize");
  await click("Maximize");
  // A refused or failed command is written to the console, which the journal records.
  await session.execute("console.warn('window buttons pressed'); return true;");
  await until(() => journalLines().some((l) => l.ev === "console.warn" && l.d?.msg === "window buttons pressed"), "the marker");
  const failures = journalLines().filter((l) => l.ev === "console.error" && String(l.d?.msg).includes("window command"));
  assert.deepEqual(failures, []);
});

test("close ends the program through the host's close handling", async () => {
  await click("Close").catch(() => undefined);
  await until(() => readFileSync(logFile, "utf8").includes("[app_lib][INFO] exiting"), "the host to exit");
});
