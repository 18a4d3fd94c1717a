// A stand-in for the desktop host's bridge object in tests: it keeps a key-store entry, the
// metadata file and the two loaded keys, and records every call. Install it before the
// bridge module loads (vi.hoisted), since the page decides once whether a host is present.
import nacl from "tweetnacl";
import type { HostBridgeObject } from "../../core/hostObject";
import { base64ToBytes, bytesToBase64, bytesToBase64Url, utf8Bytes, utf8Text } from "../keys/encoding";

export interface HostCall {
  command: string;
  args: Record<string, unknown>;
}

export interface FakeHost {
  calls: HostCall[];
  keychain: string | null;
  meta: string | null;
  signingKey: Uint8Array | null;
  boxKey: Uint8Array | null;
  // Commands that fail: the number of calls still to fail, or Infinity.
  failures: Record<string, number>;
  commands(): string[];
  reset(): void;
}

async function sign(pkcs8: Uint8Array, payload: string): Promise<string> {
  const key = await crypto.subtle.importKey("pkcs8", Uint8Array.from(pkcs8), { name: "Ed25519" }, false, ["sign"]);
  return bytesToBase64Url(new Uint8Array(await crypto.subtle.sign({ name: "Ed25519" }, key, utf8Bytes(payload))));
}

export function createFakeHost(): FakeHost {
  const host: FakeHost = {
    calls: [],
    keychain: null,
    meta: null,
    signingKey: null,
    boxKey: null,
    failures: {},
    commands: () => host.calls.map((call) => call.command),
    reset() {
      host.calls = [];
      host.keychain = null;
      host.meta = null;
      host.signingKey = null;
      host.boxKey = null;
      host.failures = {};
    },
  };

  async function run(command: string, args: Record<string, unknown>): Promise<unknown> {
    switch (command) {
      case "keychain_get":
        return host.keychain;
      case "keychain_set":
        if (!args.password) throw "invalid argument";
        host.keychain = String(args.password);
        return null;
      case "identity_meta_get":
        return host.meta;
      case "identity_meta_set":
        host.meta = String(args.meta);
        return null;
      case "identity_wipe":
        host.signingKey = null;
        host.boxKey = null;
        host.keychain = null;
        host.meta = null;
        return null;
      case "load_signing_key":
        host.signingKey = base64ToBytes(String(args.pkcs8B64));
        return null;
      case "load_encryption_key": {
        const key = base64ToBytes(String(args.rawB64));
        if (key.length !== 32) throw "encryption key must be 32 bytes";
        host.boxKey = key;
        return null;
      }
      case "sign_payload":
        if (!host.signingKey) throw "signing key not loaded";
        return sign(host.signingKey, String(args.payload));
      case "encrypt_dm": {
        if (!host.boxKey) throw "encryption key not loaded";
        const nonce = nacl.randomBytes(24);
        const sealed = nacl.box(utf8Bytes(String(args.plaintext)), nonce, base64ToBytes(String(args.recipientPublicKeyB64)), host.boxKey);
        return bytesToBase64(Uint8Array.from([...nonce, ...sealed]));
      }
      case "decrypt_dm": {
        if (!host.boxKey) throw "encryption key not loaded";
        const envelope = base64ToBytes(String(args.envelopeB64));
        if (envelope.length < 24) throw "malformed DM envelope";
        const opened = nacl.box.open(envelope.subarray(24), envelope.subarray(0, 24), base64ToBytes(String(args.senderPublicKeyB64)), host.boxKey);
        if (!opened) throw "decryption failed";
        return utf8Text(opened);
      }
      default:
        throw `Command ${command} not found`;
    }
  }

  const bridge: HostBridgeObject = {
    invoke(command, args = {}) {
      host.calls.push({ command, args });
      const left = host.failures[command] ?? 0;
      if (left > 0) {
        host.failures[command] = left - 1;
        // The real host rejects with plain strings, never with error objects.
        return Promise.reject(`${command} failed`);
      }
      return run(command, args);
    },
    transformCallback: () => 0,
    unregisterCallback: () => {},
    metadata: { currentWindow: { label: "main" } },
  };
  window.__LUMETTA_HOST__ = bridge;
  return host;
}
