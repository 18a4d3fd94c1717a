// A stand-in for the phone in device linking, written from the pairing protocol and the
// device-sync format: it holds an identity, seals it under a code, pairs with the desktop over
// a WebSocket, and reads what the desktop's "Sync to Mobile" code shows.
import { createRequire } from "node:module";
import { connect } from "node:net";
import { createCipheriv, createDecipheriv, createPrivateKey, createPublicKey, generateKeyPairSync, pbkdf2Sync, randomBytes } from "node:crypto";

const require = createRequire(new URL("../../../page/package.json", import.meta.url));
const WebSocket = require("ws");

const ITERATIONS = 310_000;

// A fresh identity as the phone holds it: the Ed25519 pair (PKCS#8 and the raw public key)
// and the X25519 box pair.
export function makeIdentity(username) {
  const signing = generateKeyPairSync("ed25519");
  const box = generateKeyPairSync("x25519");
  return {
    username,
    publicKey: signing.publicKey.export({ format: "jwk" }).x,
    pkcs8: signing.privateKey.export({ format: "der", type: "pkcs8" }),
    encryptionPublicKey: Buffer.from(box.publicKey.export({ format: "jwk" }).x, "base64url").toString("base64"),
    boxSecret: Buffer.from(box.privateKey.export({ format: "jwk" }).d, "base64url"),
  };
}

const deriveKey = (code, salt) => pbkdf2Sync(Buffer.from(code, "utf8"), salt, ITERATIONS, 32, "sha256");

function seal(key, plain) {
  const iv = randomBytes(12);
  const cipher = createCipheriv("aes-256-gcm", key, iv);
  const sealed = Buffer.concat([cipher.update(plain), cipher.final(), cipher.getAuthTag()]);
  return { iv: iv.toString("base64"), data: sealed.toString("base64") };
}

function open(key, ivB64, dataB64) {
  const data = Buffer.from(dataB64, "base64");
  const decipher = createDecipheriv("aes-256-gcm", key, Buffer.from(ivB64, "base64"));
  decipher.setAuthTag(data.subarray(data.length - 16));
  return Buffer.concat([decipher.update(data.subarray(0, data.length - 16)), decipher.final()]);
}

// The device-sync payload, version 1, in its key order.
export function sealSyncPayload(identity, code) {
  const salt = randomBytes(16);
  const key = deriveKey(code, salt);
  const signing = seal(key, identity.pkcs8);
  const box = seal(key, identity.boxSecret);
  return {
    version: 1,
    publicKey: identity.publicKey,
    username: identity.username,
    encryptedPrivateKey: signing.data,
    salt: salt.toString("base64"),
    iv: signing.iv,
    servers: [],
    encryptionPublicKey: identity.encryptionPublicKey,
    encryptedEncryptionPrivateKey: box.data,
    encryptionKeyIv: box.iv,
  };
}

// What the phone does with a scanned sync code: both keys opened with the code the user typed.
export function openSyncPayload(payload, code) {
  const key = deriveKey(code, Buffer.from(payload.salt, "base64"));
  return {
    username: payload.username,
    publicKey: payload.publicKey,
    pkcs8: open(key, payload.iv, payload.encryptedPrivateKey),
    encryptionPublicKey: payload.encryptionPublicKey,
    boxSecret: open(key, payload.encryptionKeyIv, payload.encryptedEncryptionPrivateKey),
  };
}

// The public key that belongs to a PKCS#8 signing key, as unpadded base64url.
export const publicKeyOf = (pkcs8) =>
  createPublicKey(createPrivateKey({ key: pkcs8, format: "der", type: "pkcs8" })).export({ format: "jwk" }).x;

// One pairing connection: the WebSocket, a queue of the text messages it received, and whether it closed.
export function pairingConnection(host, port) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(`ws://${host}:${port}/`);
    const received = [];
    let closed = false;
    socket.on("message", (data, binary) => {
      if (!binary) received.push(data.toString("utf8"));
    });
    socket.on("close", () => {
      closed = true;
    });
    socket.once("error", reject);
    socket.once("open", () =>
      resolve({
        send: (message) => socket.send(JSON.stringify(message)),
        received,
        closed: () => closed,
        close: () => socket.terminate(),
      }),
    );
  });
}

// Whether a TCP connection to host:port is refused (nothing listens there any more).
export function refused(host, port) {
  return new Promise((resolve) => {
    const socket = connect({ host, port });
    socket.once("connect", () => {
      socket.destroy();
      resolve(false);
    });
    socket.once("error", (error) => resolve(error.code === "ECONNREFUSED"));
  });
}
