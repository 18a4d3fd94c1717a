// The other side of the host's signatures and envelopes, with independent implementations:
// WebCrypto (as the page's own identity code uses) and TweetNaCl. Reads one JSON request on
// standard input and writes one JSON answer.
import { createRequire } from 'node:module';
import { webcrypto } from 'node:crypto';

const require = createRequire(new URL('../../page/package.json', import.meta.url));
const nacl = require('tweetnacl');
const { subtle } = webcrypto;

const fromB64 = (text) => new Uint8Array(Buffer.from(text, 'base64'));
const fromB64Url = (text) => new Uint8Array(Buffer.from(text, 'base64url'));
const toB64 = (bytes) => Buffer.from(bytes).toString('base64');
const utf8 = new TextEncoder();

async function make({ hostBoxPublicKey, plaintext }) {
  const signing = await subtle.generateKey({ name: 'Ed25519' }, true, ['sign', 'verify']);
  const box = nacl.box.keyPair();
  const nonce = nacl.randomBytes(nacl.box.nonceLength);
  const sealed = nacl.box(utf8.encode(plaintext), nonce, fromB64(hostBoxPublicKey), box.secretKey);
  const envelope = new Uint8Array(nonce.length + sealed.length);
  envelope.set(nonce);
  envelope.set(sealed, nonce.length);
  return {
    pkcs8B64: toB64(new Uint8Array(await subtle.exportKey('pkcs8', signing.privateKey))),
    signingPublicKey: toB64(new Uint8Array(await subtle.exportKey('raw', signing.publicKey))),
    boxPublicKey: toB64(box.publicKey),
    boxSecretKey: toB64(box.secretKey),
    envelopeB64: toB64(envelope),
  };
}

async function check({ signingPublicKey, payload, signature, boxSecretKey, hostBoxPublicKey, envelopeB64 }) {
  const publicKey = fromB64(signingPublicKey);
  const sig = fromB64Url(signature);
  const message = utf8.encode(payload);
  const key = await subtle.importKey('raw', publicKey, { name: 'Ed25519' }, false, ['verify']);
  const envelope = fromB64(envelopeB64);
  const opened = nacl.box.open(envelope.subarray(24), envelope.subarray(0, 24), fromB64(hostBoxPublicKey),
    fromB64(boxSecretKey));
  return {
    webcrypto: await subtle.verify({ name: 'Ed25519' }, key, sig, message),
    tweetnacl: nacl.sign.detached.verify(message, sig, publicKey),
    opened: opened ? new TextDecoder('utf-8', { fatal: true }).decode(opened) : null,
  };
}

let input = '';
process.stdin.setEncoding('utf8');
for await (const chunk of process.stdin) input += chunk;
const request = JSON.parse(input);
const answer = request.step === 'make' ? await make(request) : await check(request);
process.stdout.write(JSON.stringify(answer));
