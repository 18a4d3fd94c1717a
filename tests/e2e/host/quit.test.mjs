// Quitting ends the process promptly even while update work hangs on an endpoint that never
// answers, and a start right after quitting opens a new window instead of handing off.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { after, before, test } from "node:test";
import { startHostSession } from "./webdriver.mjs";
import { exitRecordingBinary, journalLines, logText, startWatcher, waitFor, waitForLog } from "./hostProcess.mjs";

let session, watcher, host, endpoint, second;
const held = [];
const startsLogged = () => logText().split("\n").filter((line) => line.includes("] Lumetta 4.12.0 starting (")).length;

before(async () => {
  // Every https request of the host goes through this proxy, which accepts and never answers.
  endpoint = createServer((socket) => held.push(socket));
  await new Promise((resolve) => endpoint.listen(0, "127.0.0.1", resolve));
  process.env.https_proxy = `http://127.0.0.1:${endpoint.address().port}`;
  watcher = await startWatcher();
  host = exitRecordingBinary();
  session = await startHostSession(host.binary);
  await waitForLog("startup: done");
  await watcher.item();
});
after(async () => {
  second?.kill();
  await session?.close();
  watcher?.stop();
  held.forEach((socket) => socket.destroy());
  endpoint?.close();
});

test("Quit ends the process within 2 s while an update check and an install hang", async () => {
  await session.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.__LUMETTA_HOST__.invoke("check_for_update", {}).catch(() => {});
     window.__LUMETTA_HOST__.invoke("install_update", {}).catch(() => {});
     done(true);`,
  );
  await waitFor("both requests at the endpoint", () => held.length >= 2);

  watcher.click("Quit Lumetta");
  await waitForLog("[app_lib][INFO] exiting");
  const exiting = Date.now();
  // The name is free before anything waits: a start now becomes the running instance.
  second = spawn(process.env.LUMETTA_BINARY, [], { stdio: "ignore", env: { ...process.env, https_proxy: "" } });
  const status = await waitFor("the program's exit", () => host.status() !== null && { code: host.status() }, 10000);
  const took = Date.now() - exiting;
  assert.equal(status.code, 0);
  assert.ok(took <= 2000, `the process took ${took} ms to end after "exiting"`);
  const lines = journalLines().filter((line) => line.src === "host");
  assert.ok(lines.some((line) => line.ev === "session_end" && line.d.reason === "exit"), "no session end");

  await waitFor("the second start's own window", () => startsLogged() === 2, 20000);
  assert.doesNotMatch(logText(), /a second Lumetta was started/);
});
