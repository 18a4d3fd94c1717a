// The identity in the real host: onboarding creates it, a restarted host loads it from the
// key store and the metadata file and signs in to the local community server with it.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { webcrypto } from "node:crypto";
import { after, before, test } from "node:test";
import { startCommunityServer } from "../../../testing/community-server/server.mjs";
import { startHostSession } from "./webdriver.mjs";

let community;
before(async () => {
  community = await startCommunityServer({ port: 0 });
});
after(async () => {
  await community?.close();
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitUntil(what, check, timeoutMs = 20_000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await check()) return;
    await sleep(100);
  }
  assert.fail(`timed out waiting for ${what}`);
}

const call = (session, name, args) =>
  session.executeAsync(
    `const [name, args, done] = arguments;
     window.__LUMETTA_HOST__.invoke(name, args).then((value) => done({ value }), (error) => done({ error }));`,
    [name, args],
  );
const present = (session, selector) => session.execute("return !!document.querySelector(arguments[0])", [selector]);
const click = (session, text) =>
  session.execute(
    `const button = [...document.querySelectorAll("button")].find((b) => b.textContent === arguments[0]);
     if (!button || button.disabled) return false;
     button.click();
     return true;`,
    [text],
  );
// React reads the value through the prototype's setter and an input event.
const fill = (session, placeholder, value) =>
  session.execute(
    `const input = document.querySelector('input[placeholder="' + arguments[0] + '"]');
     if (!input) return false;
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, arguments[1]);
     input.dispatchEvent(new Event("input", { bubbles: true }));
     return true;`,
    [placeholder, value],
  );

function singleInstanceHeld() {
  try {
    const reply = execFileSync("dbus-send", [
      "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
      "org.freedesktop.DBus.NameHasOwner", "string:q-vorn.lumetta.SingleInstance",
    ], { encoding: "utf8" });
    return reply.includes("boolean true");
  } catch {
    return false;
  }
}

async function withHost(body) {
  const session = await startHostSession(process.env.LUMETTA_BINARY);
  try {
    await body(session);
  } finally {
    await session.close();
    // The next start must be a first instance, not a hand-off to this one.
    await waitUntil("the host to exit", () => !singleInstanceHeld(), 15_000);
  }
}

async function step(session, what, action) {
  try {
    await waitUntil(what, () => action(session));
  } catch (error) {
    const page = await session.execute("return document.body.innerText.slice(0, 500)").catch(() => "?");
    throw new Error(`${error.message}; the page shows: ${page}`);
  }
}

let publicKey;

test("onboarding creates an identity whose keys go to the key store and the host", async () => {
  await withHost(async (session) => {
    // Only ever run against empty stores: this test must never meet a real identity.
    assert.deepEqual(await call(session, "keychain_get", { account: "identity" }), { value: null });
    await step(session, "the choose step", (s) => click(s, "Create New Identity"));
    await step(session, "the name field", (s) => fill(s, "Username...", "host-user"));
    await step(session, "Next", (s) => click(s, "Next"));
    await step(session, "the passphrase", (s) => fill(s, "Passphrase...", "long passphrase"));
    await step(session, "the confirmation", (s) => fill(s, "Confirm passphrase...", "long passphrase"));
    await step(session, "Create Identity", (s) => click(s, "Create Identity"));
    await waitUntil("the main screen", () => present(session, '[data-testid="main-screen"]'), 30_000);

    const entry = await call(session, "keychain_get", { account: "identity" });
    const secret = JSON.parse(entry.value);
    assert.deepEqual(Object.keys(secret), ["privateKeyB64", "publicKey", "encryptionPublicKey", "encryptionPrivateKeyB64"]);
    publicKey = secret.publicKey;
    const meta = JSON.parse((await call(session, "identity_meta_get", {})).value);
    assert.equal(meta.username, "host-user");
    assert.equal(await session.execute('return localStorage.getItem("lumetta-identity")'), null);
    // The host holds the signing key already.
    assert.equal((await call(session, "sign_payload", { payload: "x" })).value.length, 86);
  });
});

test("after a restart the identity loads from the stores and signs in", async () => {
  assert.ok(publicKey, "the first test created the identity");
  await withHost(async (session) => {
    await waitUntil("the main screen", () => present(session, '[data-testid="main-screen"]'), 30_000);
    assert.equal(await present(session, '[data-testid="onboarding"]'), false);

    const post = (path, body) =>
      fetch(community.url + path, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify(body),
      }).then((response) => response.json());
    const { challenge } = await post("/auth/challenge", { publicKey });
    // The key was handed to the host at start; the page holds none.
    const signed = await call(session, "sign_payload", { payload: challenge });
    assert.equal(signed.value.length, 86);
    const { token } = await post("/auth/verify", { publicKey, signature: signed.value });
    assert.equal(community.tokenOwner(token), publicKey);

    // WebCrypto, as the page signs where the host is absent, gives the same signature.
    const secret = JSON.parse((await call(session, "keychain_get", { account: "identity" })).value);
    const key = await webcrypto.subtle.importKey(
      "pkcs8", Buffer.from(secret.privateKeyB64, "base64"), { name: "Ed25519" }, false, ["sign"]);
    const bySubtle = Buffer.from(await webcrypto.subtle.sign("Ed25519", key, Buffer.from(challenge))).toString("base64url");
    assert.equal(bySubtle, signed.value);

    // The test's own identity leaves no key behind.
    assert.deepEqual(await call(session, "identity_wipe", { account: "identity" }), { value: null });
  });
});
