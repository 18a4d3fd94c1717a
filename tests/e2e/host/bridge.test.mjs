// The command bridge in the real host, driven through WebKitWebDriver.
import { execFileSync } from "node:child_process";
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { startHostSession } from "./webdriver.mjs";

let session;
// A foreign web server on loopback, and what it was asked.
let server;
let origin;
const requests = [];
// The system browser: a stand-in xdg-open that notes each address it is given.
const scratch = mkdtempSync(join(tmpdir(), "lumetta-bridge-"));
const opened = join(scratch, "opened.txt");
const openedAddresses = () => (existsSync(opened) ? readFileSync(opened, "utf8").split("\n").filter(Boolean) : []);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Pages of the foreign server. The frame pages follow their own link, then post a form, then
// tell the embedding page what the server received.
const pages = {
  "/evil": "<!doctype html><title>evil</title><p id=evil>EVIL PAGE</p>",
  "/frame": `<!doctype html><a id=next href="/frame-next">next</a>
    <script>addEventListener("load", () => document.getElementById("next").click());</script>`,
  "/frame-next": `<!doctype html><form id=f method=post action="/frame-post"><input name=word value="kept body"></form>
    <script>addEventListener("load", () => document.getElementById("f").submit());</script>`,
};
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
  writeFileSync(join(scratch, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(join(scratch, "xdg-open"), 0o755);
  process.env.PATH = `${scratch}:${process.env.PATH}`;
  server = createServer((req, res) => {
    let body = "";
    req.on("data", (chunk) => (body += chunk));
    req.on("end", () => {
      requests.push({ method: req.method, path: req.url, body });
      res.setHeader("content-type", "text/html");
      if (req.url === "/frame-post")
        return res.end(`<script>parent.postMessage({ posted: ${JSON.stringify(body)}, at: location.pathname }, "*")</script>`);
      res.end(pages[req.url] ?? "<!doctype html>not here");
    });
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  origin = `http://127.0.0.1:${server.address().port}`;
  session = await startHostSession(process.env.LUMETTA_BINARY);
});
after(async () => {
  await session?.close();
  server?.close();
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

// Waits until the address reached the system browser, or gives up after a while.
async function waitOpened(address) {
  for (let i = 0; i < 50 && !openedAddresses().includes(address); i++) await sleep(100);
  return openedAddresses().includes(address);
}

test("the main window never leaves our origin, whatever starts the navigation", async () => {
  const cases = [
    { how: "script", start: (url) => `location.href = ${JSON.stringify(url)}`, path: "/evil?script", outside: true },
    {
      how: "link",
      start: (url) => `const a = document.createElement("a"); a.href = ${JSON.stringify(url)}; document.body.append(a); a.click()`,
      path: "/evil?link",
      outside: true,
    },
    {
      how: "form",
      start: (url) =>
        `const f = document.createElement("form"); f.method = "post"; f.action = ${JSON.stringify(url)};
         document.body.append(f); f.submit()`,
      path: "/evil?form",
      outside: true,
    },
    { how: "data address", start: () => `location.href = "data:text/html,<p id=evil>EVIL PAGE</p>"`, outside: false },
    { how: "file address", start: () => `location.href = "file:///etc/passwd"`, outside: false },
  ];
  for (const c of cases) {
    const url = c.path ? origin + c.path : undefined;
    await session.execute(`setTimeout(() => { ${c.start(url)} }, 0); return true;`);
    if (c.outside) assert.ok(await waitOpened(url), `${c.how}: the address was not handed to the system browser`);
    else await sleep(1500);
    assert.equal(await session.url(), "lumetta://localhost/index.html", c.how);
    assert.equal(await session.execute("return document.getElementById('evil') === null && !!window.__LUMETTA_HOST__"), true, c.how);
    assert.deepEqual(await call("system_idle_ms", {}), { value: null }, c.how);
  }
  // Each address went out once, and nothing that is not a web address did.
  assert.deepEqual(openedAddresses().filter((a) => !a.startsWith(origin)), []);
  assert.equal(new Set(openedAddresses()).size, openedAddresses().length, openedAddresses().join(" "));
});

test("an embedded frame's own links and forms stay in the frame, with the form's body", async () => {
  const before = openedAddresses().length;
  const result = await session.executeAsync(`
    const [src, done] = arguments;
    window.addEventListener("message", (event) => done(event.data), { once: true });
    const frame = document.createElement("iframe");
    frame.sandbox = "allow-scripts allow-forms";
    frame.src = src;
    document.body.appendChild(frame);
    setTimeout(() => done({ timeout: true }), 8000);`, [origin + "/frame"]);
  assert.deepEqual(result, { posted: "word=kept+body", at: "/frame-post" });
  assert.equal(openedAddresses().length, before, "a frame's navigation went to the system browser");
  assert.equal(await session.url(), "lumetta://localhost/index.html");
  assert.ok(requests.some((r) => r.method === "POST" && r.path === "/frame-post" && r.body === "word=kept+body"));
});

test("page scripts cannot reach the host's channel or learn a token", async () => {
  const result = await session.executeAsync(`
    const done = arguments[0];
    const seen = [];
    const stringify = JSON.stringify;
    JSON.stringify = function (value, ...rest) {
      const text = stringify.call(this, value, ...rest);
      seen.push(text);
      return text;
    };
    const channel = typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.lumetta);
    window.__LUMETTA_HOST__.invoke("system_idle_ms", {}).then((value) => {
      JSON.stringify = stringify;
      done({ channel, value, seen });
    }, (error) => { JSON.stringify = stringify; done({ channel, error: String(error) }); });`);
  assert.equal(result.channel, "undefined");
  assert.equal(result.value, null);
  for (const text of result.seen) assert.ok(!/token|[0-9a-f]{32}/.test(text), text);
});

test("no frame can call the host: data, blob and sandboxed frames alike", async () => {
  const frameScript = `
    const report = (r) => parent.postMessage(r, "*");
    const out = { host: typeof window.__LUMETTA_HOST__ };
    try { out.parentHost = typeof parent.__LUMETTA_HOST__.invoke; } catch (e) { out.parentHost = "blocked"; }
    const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.lumetta;
    out.channel = typeof channel;
    if (!channel) report(out);
    else channel.postMessage("x".repeat(48) + "\\nlumetta://localhost\\ntop\\n" + '{"cmd":"tray_available","args":{}}')
      .then((text) => { out.forged = text; report(out); }, (e) => { out.forged = String(e); report(out); });`;
  const html = "<script>" + frameScript + "<\/script>";
  for (const kind of ["data", "blob", "srcdoc"]) {
    const result = await session.executeAsync(`
      const [kind, html, done] = arguments;
      window.addEventListener("message", (event) => done(event.data), { once: true });
      const frame = document.createElement("iframe");
      if (kind === "data") frame.src = "data:text/html," + encodeURIComponent(html);
      if (kind === "blob") frame.src = URL.createObjectURL(new Blob([html], { type: "text/html" }));
      if (kind === "srcdoc") { frame.sandbox = "allow-scripts"; frame.srcdoc = html; }
      document.body.appendChild(frame);
      setTimeout(() => done({ timeout: true }), 5000);`, [kind, html]);
    assert.equal(result.host, "undefined", kind);
    // A blob document is the page's own (it has the page's origin); the others are opaque.
    if (kind !== "blob") assert.equal(result.parentHost, "blocked", kind);
    assert.equal(result.channel, "undefined", kind + ": " + JSON.stringify(result));
  }
});

// Sends call text exactly as given through the host object's own path, as a page script can.
const rawCall = (text) =>
  session.executeAsync(
    `const [text, done] = arguments;
     const id = "991" + Math.floor(Math.random() * 1000);
     window.addEventListener("lumetta-host-reply", function reply(event) {
       if (!event.detail.startsWith(id + "\\n")) return;
       window.removeEventListener("lumetta-host-reply", reply);
       done(JSON.parse(event.detail.slice(id.length + 1)));
     });
     window.dispatchEvent(new CustomEvent("lumetta-host-call", { detail: id + "\\n" + text }));`,
    [text],
  );

test("deep arguments are refused before any work and the host stays up", async () => {
  const deep = "[".repeat(1_000_000) + "]".repeat(1_000_000);
  assert.deepEqual(await rawCall('{"cmd":"system_idle_ms","args":{"x":' + deep + "}}"), {
    ok: false,
    error: "the host refused this call: its arguments nest deeper than 128 levels",
  });
  const fine = "[".repeat(100) + "]".repeat(100);
  assert.deepEqual(await rawCall('{"cmd":"system_idle_ms","args":{"x":' + fine + "}}"), { ok: true, value: null });
  assert.deepEqual(await call("tray_available", {}), { value: trayLibraryInstalled });
});

test("half an emoji in an argument is replaced and the call still answers", async () => {
  const emoji = "\u{1F600}";
  const half = emoji.slice(0, 1);
  // The key arrives with a replacement character in place of the half, as the stored identity's.
  assert.deepEqual(await call("keychain_set", { account: "identity", password: JSON.stringify({ publicKey: "k\uFFFD" }) }), { value: null });
  const args = { identityPublicKey: "k" + half, sql: "SELECT ? AS v", paramsJson: JSON.stringify(["a" + half, emoji]) };
  assert.deepEqual(await call("local_db_query", { ...args, sql: "SELECT ? AS v, ? AS w" }), {
    value: [{ v: "a\uFFFD", w: emoji }],
  });
});

test("a reload brings a fresh bridge that still answers", async () => {
  for (let i = 0; i < 3; i++) {
    await session.execute("setTimeout(() => location.reload(), 0); return true;");
    await sleep(1500);
    assert.equal(await session.url(), "lumetta://localhost/index.html");
    assert.deepEqual(await call("system_idle_ms", {}), { value: null }, `after reload ${i + 1}`);
  }
});

test("error texts quote only the start of a long argument", async () => {
  const long = "x".repeat(10_000_000);
  const cases = [
    { name: "set_close_to_tray", args: { enabled: long }, starts: "invalid args `enabled` for command `set_close_to_tray`: invalid type: string \"xxx" },
    { name: long, args: {}, starts: "Command xxx" },
    { name: "plugin:shell|" + long, args: {}, starts: "Command plugin:shell|xxx" },
    { name: "local_db_query", args: { identityPublicKey: "k", sql: "SELECT 1", paramsJson: "[[\"" + long + "\"]]" }, starts: "unsupported param value: [\"xxx" },
  ];
  for (const c of cases) {
    const { error } = await call(c.name, c.args);
    assert.ok(error?.startsWith(c.starts), String(error).slice(0, 120));
    assert.ok(error.length < 300, `${c.starts}: ${error.length} characters`);
  }
  assert.deepEqual(await call("get_close_to_tray", {}), { value: false });
});

test("an event payload that cannot be delivered is an error, one that can arrives", async () => {
  const result = await session.executeAsync(`
    const done = arguments[0];
    const host = window.__LUMETTA_HOST__;
    const seen = [];
    const handler = host.transformCallback((event) => seen.push(JSON.stringify(event.payload).length));
    const nest = (n) => { let v = 0; for (let i = 0; i < n; i++) v = [v]; return v; };
    (async () => {
      const eventId = await host.invoke("plugin:event|listen", { event: "deep-event", target: { kind: "Any" }, handler });
      const outcome = {};
      for (const depth of [100, 5000]) {
        outcome[depth] = await host.invoke("plugin:event|emit", { event: "deep-event", payload: nest(depth) })
          .then(() => "sent", (error) => String(error));
      }
      await new Promise((r) => setTimeout(r, 300));
      await host.invoke("plugin:event|unlisten", { event: "deep-event", eventId });
      done({ outcome, seen });
    })().catch((e) => done({ error: String(e) }));`);
  assert.equal(result.outcome[100], "sent");
  assert.match(result.outcome[5000], /nest/);
  assert.deepEqual(result.seen, [201]);
});
