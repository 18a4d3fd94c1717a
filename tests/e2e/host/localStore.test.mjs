// The page's message store against the real host's "local_db_*" commands: the store is bundled on
// its own, injected into the host's page, and its files are checked on disk afterwards.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { startHostSession } from "./webdriver.mjs";

const ROOT = new URL("../../..", import.meta.url).pathname;
const Database = createRequire(join(ROOT, "page/package.json"))("better-sqlite3");
const DATA_DIR = join(process.env.XDG_DATA_HOME, "q-vorn.lumetta");
const S = "https://chat.example";

// The host names each file after the key with every character other than a letter or digit as "_".
const fileOf = (key) => join(DATA_DIR, `cache_${key.replace(/[^A-Za-z0-9]/g, "_")}.db`);

let session;
let bundle;

// Files left by other page versions, made before the host opens them.
function seedOldFiles() {
  mkdirSync(DATA_DIR, { recursive: true });
  const v2 = new Database(fileOf("key-v2"));
  v2.exec(`CREATE TABLE cached_messages (server_url TEXT NOT NULL, channel_id TEXT NOT NULL, id INTEGER NOT NULL,
      content TEXT NOT NULL, sender_id TEXT NOT NULL, sender_name TEXT NOT NULL, timestamp TEXT NOT NULL, deleted_at TEXT,
      edited_at TEXT, reactions_json TEXT, type TEXT, gif_json TEXT, reply_to_id INTEGER, reply_to_json TEXT, status TEXT,
      PRIMARY KEY (server_url, channel_id, id));
    INSERT INTO cached_messages VALUES ('${S}', 'c', 1, 'from v2', 'k', 'Ann', 't1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
    PRAGMA user_version = 2;`);
  v2.close();
  const v4 = new Database(fileOf("key-v4"));
  v4.exec(`CREATE TABLE cached_messages (id INTEGER, whatever TEXT);
    INSERT INTO cached_messages VALUES (1, 'x');
    CREATE TABLE outbox (local_id TEXT PRIMARY KEY, server_url TEXT, channel_id TEXT, action_type TEXT,
      payload_json TEXT, attempt_count INTEGER, last_error TEXT, created_at TEXT, extra TEXT);
    INSERT INTO outbox VALUES ('9', '${S}', 'c', 'send_message', '{"content":"unsent"}', 2, 'HTTP 500', 't9', 'new');
    PRAGMA user_version = 4;`);
  v4.close();
}

// Runs `body` (the text of an async function taking the store under test and `storeIdentity`,
// which makes a key the key store's identity, as creating one does) in the host's page.
const inPage = (body) =>
  session.executeAsync(
    `${bundle}
     const done = arguments[arguments.length - 1];
     const storeIdentity = (publicKey) =>
       window.__LUMETTA_HOST__.invoke("keychain_set", { account: "identity", password: JSON.stringify({ publicKey }) });
     (${body})(window.__localStoreUnderTest, storeIdentity).then((value) => done({ value }), (error) => done({ error: String(error) }));`,
  );
const cacheFiles = () => readdirSync(DATA_DIR).filter((name) => /^cache_.*\.db$/.test(name)).sort();

before(async () => {
  seedOldFiles();
  const out = join(process.env.XDG_DATA_HOME, "..", "local-store-bundle.js");
  execFileSync("node", [join(ROOT, "page/tests/e2e/fixtures/buildLocalStoreBundle.mjs"), out], { cwd: join(ROOT, "page") });
  bundle = readFileSync(out, "utf8");
  session = await startHostSession(process.env.LUMETTA_BINARY);
  await session.setScriptTimeout(30_000);
});
after(async () => {
  await session?.close();
});

test("messages and the outbox go through the host's cache file", async () => {
  const result = await inPage(`async ({ store, isDesktopHost }, storeIdentity) => {
    const S = "${S}";
    const K = "e2e-key_x";
    await storeIdentity(K);
    const msg = (id, extra = {}) => ({ id, content: "m" + id, senderId: "k", senderName: "Ann", timestamp: "t" + id, ...extra });
    await store.saveCachedMessages(K, S, "c", [msg(2, { status: "pending", reactions: [{ emoji: "x", count: 1 }] }), msg(1)]);
    await store.patchCachedMessage(K, S, "c", 2, { status: "failed" });
    const loaded = await store.loadCachedMessages(K, S, "c");
    await store.putOutboxEntry(K, { localId: 2, serverUrl: S, channelId: "c", actionType: "send_message", payload: { content: "m2" }, createdAt: "t2" });
    await store.bumpOutboxAttempt(K, 2, "HTTP 503");
    const outbox = await store.listOutbox(K, S);
    return { isDesktopHost, loaded, outbox };
  }`);
  assert.deepEqual(result.error, undefined);
  const { isDesktopHost, loaded, outbox } = result.value;
  assert.equal(isDesktopHost, true);
  assert.deepEqual(
    loaded.map((m) => [m.id, m.roomId, m.status ?? null, m.reactions]),
    [
      [1, "c", null, []],
      [2, "c", "failed", [{ emoji: "x", count: 1 }]],
    ],
  );
  assert.deepEqual(outbox, [
    {
      localId: "2",
      serverUrl: S,
      channelId: "c",
      actionType: "send_message",
      payload: { content: "m2" },
      attemptCount: 1,
      lastError: "HTTP 503",
      createdAt: "t2",
    },
  ]);

  const file = new Database(fileOf("e2e-key_x"), { readonly: true });
  assert.equal(file.pragma("user_version", { simple: true }), 3);
  assert.deepEqual(file.prepare("SELECT id, status FROM cached_messages ORDER BY id").all(), [
    { id: 1, status: null },
    { id: 2, status: "failed" },
  ]);
  file.close();
});

test("older and newer files are brought to version 3", async () => {
  const result = await inPage(`async ({ store, ensureLocalSchema }, storeIdentity) => {
    await storeIdentity("key-v2");
    await ensureLocalSchema("key-v2");
    const v2 = (await store.loadCachedMessages("key-v2", "${S}", "c")).map((m) => m.content);
    await storeIdentity("key-v4");
    await ensureLocalSchema("key-v4");
    return {
      v2,
      v4messages: (await store.loadCachedMessages("key-v4", "${S}", "c")).length,
      v4outbox: await store.listOutbox("key-v4", "${S}"),
    };
  }`);
  assert.deepEqual(result.error, undefined);
  assert.deepEqual(result.value.v2, ["from v2"]);
  assert.equal(result.value.v4messages, 0);
  assert.deepEqual(
    result.value.v4outbox.map((e) => [e.localId, e.payload, e.attemptCount, e.lastError]),
    [["9", { content: "unsent" }, 2, "HTTP 500"]],
  );
  for (const key of ["key-v2", "key-v4"]) {
    const file = new Database(fileOf(key), { readonly: true });
    assert.equal(file.pragma("user_version", { simple: true }), 3, key);
    file.close();
  }
});

test("a page of history that fails half-way leaves none of its rows in the file", async () => {
  const result = await inPage(`async ({ store }, storeIdentity) => {
    const K = "e2e-key_half";
    await storeIdentity(K);
    const msg = (id, extra = {}) => ({ id, content: "m" + id, senderId: "k", senderName: "Ann", timestamp: "t" + id, ...extra });
    await store.saveCachedMessages(K, "${S}", "c", [msg(1), msg(2)]);
    // The fourth of five has no text, which its column refuses.
    const failed = await store.saveCachedMessages(K, "${S}", "c", [3, 4, 5, 6, 7].map((id) => msg(id, id === 6 ? { content: null } : {}))).then(
      () => "saved",
      (error) => String(error),
    );
    return { failed, ids: (await store.loadCachedMessages(K, "${S}", "c")).map((m) => m.id) };
  }`);
  assert.deepEqual(result.error, undefined);
  assert.equal(result.value.failed, "statement 3 of 5: NOT NULL constraint failed: cached_messages.content");
  assert.deepEqual(result.value.ids, [1, 2]);
  const file = new Database(fileOf("e2e-key_half"), { readonly: true });
  assert.deepEqual(file.prepare("SELECT id FROM cached_messages ORDER BY id").all(), [{ id: 1 }, { id: 2 }]);
  file.close();
});

test("only the stored identity's cache opens, and a wiped one's never comes back", async () => {
  const result = await inPage(`async ({ store }, storeIdentity) => {
    const host = window.__LUMETTA_HOST__;
    const outcome = (promise) => promise.then(() => "done", (error) => String(error));
    const msg = { id: 1, content: "secret", senderId: "k", senderName: "Ann", timestamp: "t1" };
    await storeIdentity("e2e-key_kept");
    await store.saveCachedMessages("e2e-key_kept", "${S}", "c", [msg]);
    const other = await outcome(store.saveCachedMessages("e2e-key_other", "${S}", "c", [msg]));
    const raw = await outcome(host.invoke("local_db_run_batch", { identityPublicKey: "e2e-key_other", statements: [] }));
    await host.invoke("identity_wipe", { account: "identity" });
    // The page goes on as a page still running after a logout would.
    const afterWipe = await outcome(store.saveCachedMessages("e2e-key_kept", "${S}", "c", [msg]));
    const loaded = await outcome(store.loadCachedMessages("e2e-key_kept", "${S}", "c"));
    return { other, raw, afterWipe, loaded };
  }`);
  assert.deepEqual(result.error, undefined);
  const refused = "no message cache for this identity: it is not the identity stored on this computer";
  assert.deepEqual(result.value, { other: refused, raw: refused, afterWipe: refused, loaded: refused });
  assert.deepEqual(cacheFiles(), []);
});

// The host of this test: the process running our binary with this test's data directory.
function hostPid() {
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const argv = readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0");
      const env = readFileSync(`/proc/${pid}/environ`, "utf8").split("\0");
      if (argv[0] === process.env.LUMETTA_BINARY && env.includes(`XDG_DATA_HOME=${process.env.XDG_DATA_HOME}`)) return Number(pid);
    } catch {}
  }
  return null;
}

// Last: it ends the host.
test("an outbox entry reported queued survives the host being killed at once", async () => {
  const pid = hostPid();
  assert.ok(pid, "the host's process was not found");
  const result = await inPage(`async ({ store }, storeIdentity) => {
    const K = "e2e-key_kill";
    await storeIdentity(K);
    const page = Array.from({ length: 50 }, (_, i) => ({ id: i + 1, content: "m" + i, senderId: "k", senderName: "Ann", timestamp: "t" + i }));
    await store.saveCachedMessages(K, "${S}", "c", page);
    await store.putOutboxEntry(K, { localId: 77, serverUrl: "${S}", channelId: "c", actionType: "send_message", payload: { content: "unsent" }, createdAt: "t77" });
    return "queued";
  }`);
  assert.deepEqual(result, { value: "queued" });
  process.kill(pid, "SIGKILL");
  const file = new Database(fileOf("e2e-key_kill"), { readonly: true });
  assert.deepEqual(file.prepare("SELECT local_id, payload_json FROM outbox").all(), [
    { local_id: "77", payload_json: JSON.stringify({ content: "unsent" }) },
  ]);
  assert.equal(file.prepare("SELECT count(*) AS n FROM cached_messages").get().n, 50);
  file.close();
});
