// The tray icon through the real indicator library, read and clicked as a panel does, and
// close-to-tray through the real window.
import assert from "node:assert/strict";
import { openSync, readSync, closeSync, statSync } from "node:fs";
import { after, before, test } from "node:test";
import { startHostSession } from "./webdriver.mjs";
import {
  closeWindow,
  exitRecordingBinary,
  invoke,
  journalLines,
  logText,
  screenshot,
  startWatcher,
  waitFor,
  waitForLog,
  windows,
} from "./hostProcess.mjs";

let session, watcher, host;
const mainWindow = () => windows().match(/^Lumetta\t1200x800\t(\w+)$/m)?.[1];
const logBrowserOpen = () => /Log Browser\t/.test(windows());

before(async () => {
  watcher = await startWatcher();
  host = exitRecordingBinary();
  session = await startHostSession(host.binary);
  await waitForLog("startup: done");
});
after(async () => {
  await session?.close();
  watcher?.stop();
});

test("the item registers with our title, icon and the two menu entries", async () => {
  const item = await watcher.item();
  assert.equal(item.Id, "lumetta");
  assert.equal(item.Title, "Lumetta");
  assert.equal(item.Status, "Active");
  assert.deepEqual(
    item.menu.map(({ label, enabled }) => ({ label, enabled })),
    [
      { label: "Open Lumetta", enabled: true },
      { label: "Quit Lumetta", enabled: true },
    ],
  );
  // The picture: the program's icon as a PNG in the user's runtime directory, for this user only.
  assert.ok(item.IconName.startsWith(process.env.XDG_RUNTIME_DIR + "/"), item.IconName);
  assert.equal(statSync(item.IconName).mode & 0o777, 0o600);
  const head = Buffer.alloc(24);
  const fd = openSync(item.IconName, "r");
  readSync(fd, head, 0, 24, 0);
  closeSync(fd);
  assert.equal(head.subarray(1, 4).toString(), "PNG");
  assert.deepEqual([head.readUInt32BE(16), head.readUInt32BE(20)], [32, 32]);
  assert.deepEqual(await invoke(session, "tray_available", {}), { value: true });
  assert.match(logText(), /\[app_lib::tray\]\[INFO\] tray: icon created/);
});

test("with close-to-tray on, closing hides the main window and closes the log browser", async () => {
  assert.deepEqual(await invoke(session, "set_close_to_tray", { enabled: true }), { value: null });
  assert.deepEqual(await invoke(session, "open_log_browser", {}), { value: null });
  await waitFor("the log browser", logBrowserOpen);
  assert.equal(mainWindow(), "viewable");
  closeWindow("Lumetta");
  await waitFor("the main window hidden", () => mainWindow() === "hidden" && !logBrowserOpen());
  await waitForLog("close: window hidden to the tray");
  assert.ok(journalLines().some((line) => line.ev === "window.hidden_to_tray"));
  assert.equal(host.status(), null, "the program must still run");
  screenshot("tray-hidden");
});

test("Open Lumetta brings the main window back", async () => {
  watcher.click("Open Lumetta");
  await waitFor("the main window shown", () => mainWindow() === "viewable");
  screenshot("tray-opened");
});

test("Quit Lumetta ends the program with the exit lines and the journal's end", async () => {
  watcher.click("Quit Lumetta");
  const status = await waitFor("the program's exit", () => host.status() !== null && { code: host.status() });
  assert.equal(status.code, 0);
  const log = logText();
  assert.match(log, /\[app_lib\]\[INFO\] exit requested \(code Some\(0\)\)/);
  assert.match(log, /\[app_lib\]\[INFO\] exiting/);
  const lines = journalLines();
  assert.deepEqual(lines.at(-1).ev, "session_end");
  assert.deepEqual(lines.at(-1).d, { reason: "exit" });
  assert.ok(lines.some((line) => line.ev === "exit_requested" && line.d.code === 0));
});
