// Add-on manifests shared by the add-on tests.
import { generateKeyPairSync, sign, type KeyObject } from "node:crypto";
import { canonicalJson } from "./canonicalJson";
import type { Addon } from "./manifest";

export function themeManifest(overrides: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    format: 1,
    id: "acme.midnight",
    name: "Midnight",
    version: "1.0.0",
    kind: "theme",
    publisher: { name: "Acme", url: "https://acme.example/themes" },
    description: "A dark theme",
    license: "MIT",
    permissions: [],
    theme: {
      base: "dark",
      colors: {
        background: "#111111",
        surface: "#1e1e1e",
        text: "#eeeeee",
        mutedText: "#999999",
        border: "#333333",
        accent: "#5b8cff",
      },
    },
    ...overrides,
  };
}

export interface TestSigner {
  keyId: string;
  publicKeyB64: string;
  sign(addon: Record<string, unknown>): string;
}

export function testSigner(keyId = "marketplace-1"): TestSigner {
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  return {
    keyId,
    publicKeyB64: rawPublicKey(publicKey).toString("base64"),
    sign: (addon) => sign(null, Buffer.from(canonicalJson(addon), "utf8"), privateKey).toString("base64"),
  };
}

function rawPublicKey(key: KeyObject): Buffer {
  // The last 32 bytes of the SPKI form are the raw key.
  return key.export({ format: "der", type: "spki" }).subarray(-32);
}

export function signedAddon(signer: TestSigner, addon: Addon): Addon {
  const { signature: _old, ...unsigned } = addon;
  return { ...unsigned, signature: { keyId: signer.keyId, sig: signer.sign(unsigned) } };
}
