// The command bridge in the real host, driven through WebKitWebDriver.
import { execFileSync } from "node:child_process";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { startHostSession } from "./webdriver.mjs";

let session;
// Calls a host command from the page and reports {value} or {error}.
const call = (name, args) =>
  session.executeAsync(
    `const [name, args, done] = arguments;
     window.__LUMETTA_HOST__.invoke(name, args).then((value) => done({ value }), (error) => done({ error }));`,
    [name, args],
  );

// The tray exists exactly when the system has an indicator library the host can load.
const trayLibraryInstalled = /lib(ayatana-)?appindicator3\.so\.1\b/.test(execFileSync("/sbin/ldconfig", ["-p"]).toString());

before(async () => {
  session = await startHostSession(process.env.LUMETTA_BINARY);
});
after(async () => {
  await session?.close();
});

test("the page runs on our origin with the main window's label", async () => {
  assert.equal(await session.url(), "lumetta://localhost/index.html");
  assert.equal(await session.execute("return window.__LUMETTA_HOST__.metadata.currentWindow.label"), "main");
});

test("host commands answer values and error strings", async () => {
  assert.deepEqual(await call("system_idle_ms", { extra: 1 }), { value: null });
  assert.deepEqual(await call("tray_available", {}), { value: trayLibraryInstalled });
  assert.deepEqual(await call("get_close_to_tray", {}), { value: false });
  assert.deepEqual(await call("nope", {}), { error: "Command nope not found" });
  assert.deepEqual(await call("keychain_get", {}), {
    error: "invalid args `account` for command `keychain_get`: command keychain_get missing required key account",
  });
});

test("built-in commands follow the main window's access rules", async () => {
  assert.deepEqual(await call("plugin:app|version", {}), { value: "4.12.0" });
  assert.deepEqual(await call("plugin:shell|execute", {}), {
    error: "Command plugin:shell|execute not allowed by ACL",
  });
  assert.deepEqual(await call("plugin:updater|download", {}), {
    error: "Command plugin:updater|download not allowed by ACL",
  });
  // Only web, mail and phone addresses open outside.
  const refused = await call("plugin:shell|open", { path: "file:///etc/passwd" });
  assert.ok(refused.error, "a file address must be refused");
});

test("an event reaches its listener until it is unlistened", async () => {
  const result = await session.executeAsync(`
    const done = arguments[0];
    const host = window.__LUMETTA_HOST__;
    const seen = [];
    const handler = host.transformCallback((event) => seen.push(event.payload));
    (async () => {
      const eventId = await host.invoke("plugin:event|listen", { event: "probe-event", target: { kind: "Any" }, handler });
      await host.invoke("plugin:event|emit", { event: "probe-event", payload: { n: 1 } });
      await new Promise((r) => setTimeout(r, 200));
      await host.invoke("plugin:event|unlisten", { event: "probe-event", eventId });
      await host.invoke("plugin:event|emit", { event: "probe-event", payload: { n: 2 } });
      await new Promise((r) => setTimeout(r, 200));
      done(seen);
    })().catch((e) => done({ error: String(e) }));`);
  assert.deepEqual(result, [{ n: 1 }]);
});

test("a frame of another origin cannot reach the host", async () => {
  const result = await session.executeAsync(`
    const done = arguments[0];
    const frameScript = \`
      const report = (r) => parent.postMessage(r, "*");
      const out = { hostObject: typeof window.__LUMETTA_HOST__ };
      try { out.parentHost = typeof parent.__LUMETTA_HOST__; } catch (e) { out.parentHost = "blocked"; }
      const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.lumetta;
      if (!channel) { out.forged = "no channel"; report(out); }
      else channel.postMessage(JSON.stringify({ token: "guess", cmd: "tray_available", args: {} }))
        .then((text) => { out.forged = JSON.parse(text); report(out); }, (e) => { out.forged = String(e); report(out); });\`;
    window.addEventListener("message", (event) => done(event.data), { once: true });
    const frame = document.createElement("iframe");
    frame.src = "data:text/html," + encodeURIComponent("<script>" + frameScript + "<\\/script>");
    document.body.appendChild(frame);
    setTimeout(() => done({ timeout: true }), 5000);`);
  assert.equal(result.hostObject, "undefined");
  assert.equal(result.parentHost, "blocked");
  assert.notEqual(result.forged?.ok, true, "a forged call must not succeed: " + JSON.stringify(result));
});

test("a journal event whose text names a key twice is refused and records nothing", async () => {
  // The page's calls cannot carry such text (JSON.stringify never repeats a key), so the test
  // forges one with the window's token, as far as a page script can still learn it.
  const result = await session.executeAsync(`
    const done = arguments[0];
    const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.lumetta;
    if (!channel) return done({ unreachable: "no channel in the page's world" });
    const stringify = JSON.stringify;
    let token = "";
    JSON.stringify = function (value, ...rest) {
      if (value && typeof value.token === "string") token = value.token;
      return stringify.call(this, value, ...rest);
    };
    window.__LUMETTA_HOST__.invoke("system_idle_ms", {}).finally(() => {
      JSON.stringify = stringify;
      const text = '{"token":' + stringify(token) + ',"cmd":"journal_append","args":{"events":' +
        '[{"ev":"forged.first","t":1,"ev":"forged.second"}]}}';
      channel.postMessage(text).then((reply) => done({ tokenKnown: token !== "", reply: JSON.parse(reply) }),
                                     (e) => done({ unreachable: String(e) }));
    });`);
  if (result.tokenKnown) {
    assert.deepEqual(result.reply, {
      ok: false,
      error: "invalid args `events` for command `journal_append`: the key `ev` is given twice",
    });
  } else {
    assert.notEqual(result.reply?.ok, true, JSON.stringify(result));
  }
  // A marker written after it shows the journal has caught up.
  assert.deepEqual(await call("journal_append", { events: [{ ev: "bridge.marker" }] }), { value: null });
  const dir = join(process.env.XDG_DATA_HOME, "q-vorn.lumetta", "logs", "journal");
  const text = () => readdirSync(dir).map((name) => readFileSync(join(dir, name), "utf8")).join("");
  for (let i = 0; i < 100 && !text().includes('"bridge.marker"'); i++) await new Promise((r) => setTimeout(r, 50));
  assert.ok(text().includes('"bridge.marker"'));
  assert.ok(!text().includes("forged."), "the forged event reached the journal");
});
