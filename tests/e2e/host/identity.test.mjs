// The identity in the real host: onboarding creates it, a restarted host loads it from the
// key store and the metadata file and signs in to the local community server with it.
import assert from "node:assert/strict";
import { webcrypto } from "node:crypto";
import { after, before, test } from "node:test";
import { startCommunityServer } from "../../../testing/community-server/server.mjs";
import { call, click, fill, present, step, waitUntil, withHost } from "./pageSteps.mjs";

let community;
before(async () => {
  community = await startCommunityServer({ port: 0 });
});
after(async () => {
  await community?.close();
});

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
