// Device linking in the real host, on a network of the test's own (tests/e2e/pairing.sh): the QR
// code is read from the screen, a phone stand-in speaks the pairing protocol, and what the host
// stores, shows and refuses is checked as a user would meet it.
import assert from "node:assert/strict";
import { createPublicKey, verify } from "node:crypto";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { makeIdentity, openSyncPayload, pairingConnection, publicKeyOf, refused, sealSyncPayload } from "./phone.mjs";
import { readQr, readQrFromScreen, saveScreen } from "./screen.mjs";
import { call, click, pageText, present, sleep, waitUntil, withHost } from "./pageSteps.mjs";

const ADDRESS = process.env.LUMETTA_PAIRING_ADDRESS;
const TMP = process.env.LUMETTA_E2E_TMP;
const ARTIFACTS = process.env.LUMETTA_E2E_ARTIFACTS;
// The host's clock for time limits runs ahead by what this file holds (automation only).
const CLOCK_FILE = join(TMP, "clock-ahead-ms");
const setClockAhead = (ms) => writeFileSync(CLOCK_FILE, String(ms));
setClockAhead(0);

const shows = async (session, text) => (await pageText(session)).includes(text);

// One run of the host; `profile` names its data directory (a fresh name is a fresh profile).
async function withProfile(profile, body) {
  const data = join(TMP, profile);
  mkdirSync(data, { recursive: true });
  await withHost(
    async (session) => {
      try {
        await body(session);
      } catch (error) {
        saveScreen(join(ARTIFACTS, `pairing-${profile}-failed.png`));
        const page = await pageText(session).catch(() => "?");
        throw new Error(`${error.message}; the page shows: ${page.slice(0, 400)}`);
      }
    },
    { env: { XDG_DATA_HOME: data, LUMETTA_TEST_CLOCK_FILE: CLOCK_FILE } },
  );
}

const storedIdentity = async (session) => {
  const entry = await call(session, "keychain_get", { account: "identity" });
  return entry.value === null ? null : JSON.parse(entry.value);
};

// Onboarding → "Sync from phone" → the QR code as the screen shows it, decoded.
async function scanPairingCode(session, name) {
  await waitUntil("the choose step", () => click(session, "Sync from phone"), 30_000);
  const text = await waitUntil("a QR code on the screen", () => readQrFromScreen());
  saveScreen(join(ARTIFACTS, `pairing-${name}-qr.png`));
  return JSON.parse(text);
}

// The QR image `selector` finds, read at the size it was drawn. "Sync to Mobile" shows its dense
// code scaled down, finer than a reader of the screen's pixels can resolve.
async function readQrImage(session, selector) {
  const { width, height, pixels } = await session.executeAsync(
    `const [selector, done] = arguments;
     const image = document.querySelector(selector);
     if (!image || !image.complete || !image.naturalWidth) { done({ width: 0, height: 0, pixels: "" }); return; }
     const canvas = document.createElement("canvas");
     canvas.width = image.naturalWidth;
     canvas.height = image.naturalHeight;
     const context = canvas.getContext("2d");
     context.drawImage(image, 0, 0);
     const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
     let text = "";
     for (let i = 0; i < data.length; i += 8192) text += String.fromCharCode(...data.subarray(i, i + 8192));
     done({ width: canvas.width, height: canvas.height, pixels: btoa(text) });`,
    [selector],
  );
  return width ? readQr(new Uint8ClampedArray(Buffer.from(pixels, "base64")), width, height) : null;
}

// The listening TCP sockets on the pairing address (from /proc: this namespace only).
function listenersOnPairingAddress() {
  const hex = ADDRESS.split(".").reverse().map((part) => Number(part).toString(16).padStart(2, "0")).join("").toUpperCase();
  return readFileSync("/proc/net/tcp", "utf8")
    .split("\n")
    .slice(1)
    .map((line) => line.trim().split(/\s+/))
    .filter((fields) => fields[3] === "0A" && fields[1]?.startsWith(hex + ":"))
    .map((fields) => parseInt(fields[1].split(":")[1], 16));
}

// The phone's identity, made once; the desktop receives it, exports it and a fresh profile takes it.
const phone = makeIdentity("phone-user");

// Payloads a phone may send once paired that must leave nothing behind: each is refused with the
// one message, and no identity is stored.
const someoneElse = makeIdentity("someone-else");
const refusedPayloads = [
  ["sealed under another code", () => sealSyncPayload(phone, "ABCDEFGH23456789ABCDEFGH23456789")],
  // The keys open with the right code but belong to another identity than the one named.
  ["naming another identity's key", (token) => ({ ...sealSyncPayload(phone, token), publicKey: someoneElse.publicKey })],
  ["not a sync payload", () => ({ version: 2, publicKey: phone.publicKey })],
];

for (const [name, payloadFor] of refusedPayloads) {
  test(`a payload ${name} is refused and nothing is stored`, async () => {
    const profile = name.replaceAll(/[^a-z]+/g, "-");
    await withProfile(profile, async (session) => {
      assert.equal(await storedIdentity(session), null, "this test must only ever meet empty stores");
      const code = await scanPairingCode(session, profile);
      const connection = await pairingConnection(code.host, code.port);
      connection.send({ type: "PAIR", token: code.token });
      await waitUntil("the connected line", () => shows(session, "Phone connected — receiving your identity…"));
      connection.send({ type: "PAYLOAD", payload: payloadFor(code.token) });
      await waitUntil("DONE", () => connection.received.includes('{"type":"DONE"}'));
      await waitUntil("the refusal", () => shows(session, "The phone sent something Lumetta couldn’t read. Try the sync again."));
      saveScreen(join(ARTIFACTS, `pairing-refused-${profile}.png`));
      assert.ok(await shows(session, "Try again"));
      assert.equal(await storedIdentity(session), null);
      assert.equal((await call(session, "identity_meta_get", {})).value, null);
    });
  });
}

test("Back while starting stops the host's session", async () => {
  await withProfile("back", async (session) => {
    // Every listener that appears on the pairing address while this runs.
    const seen = new Set();
    const watch = setInterval(() => listenersOnPairingAddress().forEach((port) => seen.add(port)), 1);
    await waitUntil("the choose step", () => click(session, "Sync from phone"), 30_000);
    // Back as soon as "Starting…" shows, before the host has answered with its port.
    const pressed = await session.executeAsync(`
      const done = arguments[arguments.length - 1];
      const press = () => {
        if (!document.body.innerText.includes("Starting…")) return false;
        [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Back").click();
        return true;
      };
      if (press()) { done(true); return; }
      const watcher = new MutationObserver(() => { if (press()) { watcher.disconnect(); done(true); } });
      watcher.observe(document.body, { childList: true, subtree: true, characterData: true });`);
    assert.equal(pressed, true);
    // The session was started, then stopped: its listener closed and the port refuses a phone.
    await waitUntil("the session to start and stop", () => seen.size > 0 && listenersOnPairingAddress().length === 0);
    clearInterval(watch);
    for (const port of seen) assert.equal(await refused(ADDRESS, port), true);
    assert.ok(await waitUntil("the choose step again", () => shows(session, "Sync from phone")));
    assert.equal(readQrFromScreen(), null, "no QR code is shown");
  });
});

test("the session expires at 120 s and a phone can no longer reach it", async () => {
  await withProfile("expiry", async (session) => {
    const code = await scanPairingCode(session, "expiry");
    // Well inside the limit (the real seconds since the start count too) the session still runs...
    setClockAhead(110_000);
    await sleep(300);
    assert.ok(await shows(session, "Both devices need to be on the same network."));
    assert.equal(await refused(code.host, code.port), false);
    // ...and past it, it ends.
    setClockAhead(120_100);
    await waitUntil("the expiry", () => shows(session, "The code expired."));
    await waitUntil("the QR code to leave the screen", () => readQrFromScreen() === null);
    saveScreen(join(ARTIFACTS, "pairing-expired.png"));
    setClockAhead(0);
    assert.ok(await shows(session, "Try again"));
    await waitUntil("the listener to close", () => refused(code.host, code.port));
  });
});

test("Sync from phone stores the phone's identity, refuses a second phone and survives a restart", async () => {
  await withProfile("receive", async (session) => {
    const code = await scanPairingCode(session, "receive");
    assert.deepEqual(Object.keys(code), ["lan", "version", "direction", "host", "port", "token"]);
    assert.equal(code.lan, true);
    assert.equal(code.version, 1);
    assert.equal(code.direction, "receive");
    assert.equal(code.host, ADDRESS);
    assert.ok(Number.isInteger(code.port) && code.port > 0 && code.port < 65536);
    assert.match(code.token, /^[A-Za-z0-9_-]{32}$/);
    assert.ok(await shows(session, "Both devices need to be on the same network."));

    // A phone with the wrong token is turned away; the session goes on.
    const stranger = await pairingConnection(code.host, code.port);
    stranger.send({ type: "PAIR", token: "x".repeat(32) });
    await waitUntil("the stranger's close", () => stranger.closed());
    assert.ok(!(await shows(session, "Phone connected")));

    const connection = await pairingConnection(code.host, code.port);
    connection.send({ type: "PAIR", token: code.token });
    await waitUntil("the connected line", () => shows(session, "Phone connected — receiving your identity…"));
    saveScreen(join(ARTIFACTS, "pairing-connected.png"));
    connection.send({ type: "PAYLOAD", payload: sealSyncPayload(phone, code.token) });
    await waitUntil("DONE", () => connection.received.includes('{"type":"DONE"}'));
    await waitUntil("the key summary", () => shows(session, "Your phone sent this identity:"));
    const summary = await pageText(session);
    assert.ok(summary.includes("phone-user"), summary);
    assert.ok(summary.includes(`Key ${phone.publicKey.slice(0, 8)}…${phone.publicKey.slice(-4)}`), summary);
    saveScreen(join(ARTIFACTS, "pairing-confirm.png"));

    // The session ended with the payload: a second phone cannot connect.
    await waitUntil("the listener to close", () => refused(code.host, code.port));

    assert.ok(await click(session, "Use this identity"));
    await waitUntil("the main screen", () => present(session, '[data-testid="main-screen"]'), 30_000);
    saveScreen(join(ARTIFACTS, "pairing-main-screen.png"));
    const stored = await storedIdentity(session);
    assert.equal(stored.publicKey, phone.publicKey);
    assert.equal(stored.encryptionPublicKey, phone.encryptionPublicKey);
    assert.equal(publicKeyOf(Buffer.from(stored.privateKeyB64, "base64")), phone.publicKey);
    assert.equal(JSON.parse((await call(session, "identity_meta_get", {})).value).username, "phone-user");
  });

  await withProfile("receive", async (session) => {
    await waitUntil("the main screen after the restart", () => present(session, '[data-testid="main-screen"]'), 30_000);
    // The host signs with the phone's key.
    const signed = await call(session, "sign_payload", { payload: "proof" });
    const key = createPublicKey({ key: { kty: "OKP", crv: "Ed25519", x: phone.publicKey }, format: "jwk" });
    assert.ok(verify(null, Buffer.from("proof"), key, Buffer.from(signed.value, "base64url")));
  });
});

test("Sync to Mobile shows a code and QR that the phone opens, and a fresh profile receives the same identity", async () => {
  let exported;
  await withProfile("receive", async (session) => {
    await waitUntil("the main screen", () => present(session, '[data-testid="main-screen"]'), 30_000);
    await waitUntil("the settings", () => click(session, "Settings"));
    await waitUntil("the devices section", () => click(session, "Devices"));
    await waitUntil("Sync via QR", () => click(session, "Sync via QR"));
    await waitUntil("the code", () => shows(session, "Enter this code on your phone"));
    const qr = await waitUntil("the QR code", () => readQrImage(session, 'img[alt="Sync code"]'));
    // The main window comes on screen only after the splash's hand-over.
    await waitUntil("the main window on screen", () => session.execute('return document.visibilityState === "visible"'));
    await sleep(500);
    saveScreen(join(ARTIFACTS, "pairing-sync-to-mobile.png"));
    const typed = await session.execute('return document.querySelector("[data-testid=sync-code]").textContent');
    assert.match(typed, /^[ABCDEFGHJKMNPQRSTUVWXYZ23456789]{8}$/);
    const payload = JSON.parse(qr);
    assert.deepEqual(Object.keys(payload), [
      "version", "publicKey", "username", "encryptedPrivateKey", "salt", "iv", "servers",
      "encryptionPublicKey", "encryptedEncryptionPrivateKey", "encryptionKeyIv",
    ]);
    assert.equal(payload.version, 1);
    exported = openSyncPayload(payload, typed);
    assert.equal(exported.publicKey, phone.publicKey);
    assert.equal(exported.username, "phone-user");
    assert.equal(publicKeyOf(exported.pkcs8), phone.publicKey);
    assert.deepEqual(exported.boxSecret, phone.boxSecret);
    assert.equal(exported.encryptionPublicKey, phone.encryptionPublicKey);
    assert.throws(() => openSyncPayload(payload, "ABCDEFGH"), "another code opens nothing");
    // This desktop lets go of the identity, so the next profile starts from empty stores.
    assert.deepEqual(await call(session, "identity_wipe", { account: "identity" }), { value: null });
  });

  await withProfile("fresh", async (session) => {
    assert.equal(await storedIdentity(session), null);
    const code = await scanPairingCode(session, "fresh");
    const connection = await pairingConnection(code.host, code.port);
    connection.send({ type: "PAIR", token: code.token });
    await waitUntil("the connected line", () => shows(session, "Phone connected — receiving your identity…"));
    connection.send({ type: "PAYLOAD", payload: sealSyncPayload(exported, code.token) });
    await waitUntil("the key summary", () => shows(session, "Your phone sent this identity:"));
    assert.ok(await click(session, "Use this identity"));
    await waitUntil("the main screen", () => present(session, '[data-testid="main-screen"]'), 30_000);
    const stored = await storedIdentity(session);
    assert.equal(stored.publicKey, phone.publicKey);
    assert.equal(publicKeyOf(Buffer.from(stored.privateKeyB64, "base64")), phone.publicKey);
    assert.deepEqual(await call(session, "identity_wipe", { account: "identity" }), { value: null });
  });
});
