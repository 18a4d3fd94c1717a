// Two identities in turn on one computer, in the real host: the first befriends bob on the local
// community server, exchanges sealed direct messages and logs out; the second starts empty. Then
// no file the host, the web view or the journal wrote holds a decrypted message or a private key.
import assert from "node:assert/strict";
import { readdirSync, readFileSync, statSync, existsSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { startCommunityServer } from "../../../testing/community-server/server.mjs";
import { call, click, clickSelector, createIdentity, fill, pageText, present, step, waitUntil, withHost } from "./pageSteps.mjs";

const require = createRequire(new URL("../../../page/package.json", import.meta.url));
const nacl = require("tweetnacl");

let community;
before(async () => {
  community = await startCommunityServer({ port: 0 });
});
after(async () => {
  await community?.close();
});

const DATA = join(process.env.XDG_DATA_HOME, "q-vorn.lumetta");
const TO_BOB = "the plan stays between alice and bob";
const FROM_BOB = "bob answers in private";

function filesUnder(dir) {
  if (!existsSync(dir)) return [];
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    return entry.isDirectory() ? filesUnder(path) : entry.isFile() ? [path] : [];
  });
}

// Bob's side of the conversation, as another client would seal and sign it.
function sealFromBob(bob, box, aliceKey, aliceBoxKey, body) {
  const json = JSON.stringify({ t: "msg", body, from: bob.publicKey });
  const text = `lm1:${json}`.padEnd(256, " ");
  const nonce = nacl.randomBytes(24);
  const sealed = nacl.box(Buffer.from(text, "utf8"), nonce, Buffer.from(aliceBoxKey, "base64"), box.secretKey);
  const envelope = Buffer.concat([Buffer.from(nonce), Buffer.from(sealed)]).toString("base64");
  const timestamp = new Date().toISOString();
  return {
    senderId: bob.publicKey,
    recipientId: aliceKey,
    timestamp,
    content: envelope,
    signature: bob.sign(`dm:${aliceKey}:${timestamp}:${envelope}`),
  };
}

async function addServer(session, withOwnerToken) {
  await step(session, "the add-server button", (s) => click(s, "Add new server"));
  await step(session, "the server name", (s) => fill(s, "Server name...", "Local Test"));
  await step(session, "the address", (s) => fill(s, "chat.example.org or 192.168.1.10:4000", community.url));
  await step(session, "Add Server", (s) => click(s, "Add Server"));
  if (withOwnerToken) {
    await step(session, "the owner token", (s) => fill(s, "Owner token...", community.chat.ownerToken));
    await step(session, "Claim Ownership", (s) => click(s, "Claim Ownership"));
  }
  await step(session, "the channels", (s) => present(s, '[data-testid="channel-row"]'));
}

test("one identity's messages and keys never reach the next one or any file", async () => {
  const secrets = [];
  await withHost(async (session) => {
    await createIdentity(session, "alice");
    const aliceSecret = JSON.parse((await call(session, "keychain_get", { account: "identity" })).value);
    secrets.push(aliceSecret.privateKeyB64, aliceSecret.encryptionPrivateKeyB64);
    const alice = aliceSecret.publicKey;

    const bob = community.chat.createUser({ username: "bob" });
    const box = nacl.box.keyPair();
    assert.equal((await bob.call("PATCH", "/profile", { encryptionPublicKey: Buffer.from(box.publicKey).toString("base64") })).status, 200);
    community.friends.befriend(alice, bob.publicKey);
    await addServer(session, true);

    // Alice writes to bob, and bob answers.
    await step(session, "the direct messages", (s) => click(s, "Direct Messages"));
    await step(session, "bob's row", (s) => clickSelector(s, `[data-testid="dm-friend-row"][data-friend="${bob.publicKey}"]`));
    await step(session, "the composer", (s) => fill(s, "Message @bob", TO_BOB));
    await step(session, "Send", (s) => click(s, "Send"));
    await waitUntil("the relayed message", () => community.friends.relayed().length === 1);
    const aliceBoxKey = community.chat.model.members.get(alice).encryptionPublicKey;
    const reply = await bob.call("POST", "/relay/dm", sealFromBob(bob, box, alice, aliceBoxKey, FROM_BOB));
    assert.equal(reply.status, 200);
    await step(session, "bob's answer", async (s) => (await pageText(s)).includes(FROM_BOB));
    await step(session, "alice's message confirmed", async (s) => !(await present(s, ".send-status")));

    // Under the host the decrypted conversation is in alice's own cache file only.
    const cacheFile = filesUnder(DATA).find((path) => /cache_.*\.db$/.test(path));
    assert.ok(cacheFile, "alice's cache file");
    assert.equal(statSync(cacheFile).mode & 0o777, 0o600);
    const storage = await session.execute("return JSON.stringify(Object.entries(localStorage))");
    for (const text of [TO_BOB, FROM_BOB, ...secrets]) assert.ok(!storage.includes(text), `local storage holds ${text.slice(0, 12)}`);

    // Logging out as the page does under the host: the wipe, then a reload into onboarding.
    assert.deepEqual(await call(session, "identity_wipe", { account: "identity" }), { value: null });
    // Whatever the page still sends for alice before the reload, her cache does not come back.
    assert.deepEqual(await call(session, "local_db_query", { identityPublicKey: alice, sql: "SELECT 1", paramsJson: "[]" }), {
      error: "no message cache for this identity: it is not the identity stored on this computer",
    });
    assert.deepEqual(filesUnder(DATA).filter((path) => /cache_/.test(path)), []);
    await session.execute("location.reload()");
    await step(session, "onboarding", (s) => present(s, '[data-testid="onboarding"]'), 30_000);
    assert.deepEqual(await call(session, "keychain_get", { account: "identity" }), { value: null });
    assert.deepEqual(filesUnder(DATA).filter((path) => /cache_/.test(path)), []);

    // The next identity sees nothing of alice's.
    await createIdentity(session, "carol");
    const carolSecret = JSON.parse((await call(session, "keychain_get", { account: "identity" })).value);
    secrets.push(carolSecret.privateKeyB64, carolSecret.encryptionPrivateKeyB64);
    await addServer(session, false);
    await step(session, "the direct messages", (s) => click(s, "Direct Messages"));
    await step(session, "an empty list", async (s) => (await pageText(s)).includes("No direct messages yet"));
    assert.equal(await present(session, `[data-testid="dm-friend-row"][data-friend="${bob.publicKey}"]`), false);
    assert.deepEqual(await call(session, "identity_wipe", { account: "identity" }), { value: null });
  });

  // Every file the session left: logs, journal, identity metadata, the web view's storage.
  const roots = [process.env.XDG_DATA_HOME, process.env.XDG_CONFIG_HOME, process.env.HOME];
  const files = [...new Set(roots.flatMap(filesUnder))];
  assert.ok(files.some((path) => path.includes("journal")), "the journal was written");
  for (const path of files) {
    const bytes = readFileSync(path);
    for (const text of [TO_BOB, FROM_BOB, ...secrets]) {
      assert.ok(!bytes.includes(Buffer.from(text)), `${path} holds ${text.slice(0, 12)}…`);
    }
  }
});

test("a damaged key-store entry says what is wrong and lets the user start again", async () => {
  await withHost(async (session) => {
    assert.deepEqual(await call(session, "keychain_get", { account: "identity" }), { value: null });
    assert.deepEqual(await call(session, "keychain_set", { account: "identity", password: "not the record" }), { value: null });
  });
  await withHost(async (session) => {
    await step(session, "the damaged-entry screen", (s) => present(s, '[data-testid="identity-broken"]'), 30_000);
    const text = await pageText(session);
    assert.match(text, /Your saved identity can’t be used/);
    assert.match(text, /It is not the record Lumetta writes there\./);
    assert.doesNotMatch(text, /Try again/);
    await step(session, "Start a new identity", (s) => click(s, "Start a new identity"));
    assert.equal(await click(session, "Start new identity"), false, "disabled until confirmed");
    await step(session, "the confirmation", (s) => fill(s, "NEW IDENTITY", "NEW IDENTITY"));
    await step(session, "Start new identity", (s) => click(s, "Start new identity"));
    await step(session, "the name field", (s) => fill(s, "Username...", "fresh-start"));
    await step(session, "Next", (s) => click(s, "Next"));
    await step(session, "the passphrase", (s) => fill(s, "Passphrase...", "long passphrase"));
    await step(session, "the confirmation", (s) => fill(s, "Confirm passphrase...", "long passphrase"));
    await step(session, "Create Identity", (s) => click(s, "Create Identity"));
    await step(session, "the main screen", (s) => present(s, '[data-testid="main-screen"]'), 30_000);
    const entry = JSON.parse((await call(session, "keychain_get", { account: "identity" })).value);
    assert.match(entry.publicKey, /^[A-Za-z0-9_-]{43}$/);
    assert.deepEqual(await call(session, "identity_wipe", { account: "identity" }), { value: null });
  });
});
