import { describe, expect, it } from "vitest";
import { canonicalJson } from "./canonicalJson";
import { validateAddon, type Addon } from "./manifest";
import { signedAddon, testSigner, themeManifest } from "./testFixtures";
import { addonTrust } from "./trust";

function normalised(value: unknown): Addon {
  const result = validateAddon(value);
  if (!result.ok) throw new Error(result.errors.join("; "));
  return result.addon;
}

describe("canonicalJson", () => {
  it("sorts keys by code units, drops undefined members and writes no white space", () => {
    expect(canonicalJson({ b: 1, a: [true, null, "x"], B: { z: undefined, y: 2 }, é: 0 })).toBe(
      '{"B":{"y":2},"a":[true,null,"x"],"b":1,"é":0}',
    );
  });
});

describe("addonTrust", () => {
  const signer = testSigner();
  const table = { [signer.keyId]: signer.publicKeyB64 };
  const addon = normalised(themeManifest());

  it("verifies a signature made over the normalised form", () => {
    expect(addonTrust(signedAddon(signer, addon), table)).toBe("verified");
  });

  it("verifies an upper-case theme signed in its lower-case, trimmed form", () => {
    const signed = signedAddon(signer, addon);
    const upper = themeManifest({
      name: ` ${addon.name} `,
      theme: { base: "dark", colors: { ...addon.theme!.colors, accent: "#5B8CFF", text: "#EEEEEE" } },
      signature: signed.signature,
    });
    expect(addonTrust(normalised(upper), table)).toBe("verified");
  });

  it.each<[string, (signed: Addon) => Addon, Record<string, string>, string]>([
    ["unsigned", () => addon, table, "unsigned"],
    ["a key id not in the table", (s) => ({ ...s, signature: { ...s.signature!, keyId: "someone-else" } }), table, "unknown-key"],
    ["a name edited after signing", (s) => ({ ...s, name: "Midnight Pro" }), table, "invalid"],
    ["another key under the same id", (s) => s, { [signer.keyId]: testSigner().publicKeyB64 }, "invalid"],
    ["a key that is not base64", (s) => s, { [signer.keyId]: "not base64!" }, "invalid"],
    ["a key of the wrong size", (s) => s, { [signer.keyId]: Buffer.alloc(31).toString("base64") }, "invalid"],
    ["a signature with bad padding", (s) => ({ ...s, signature: { ...s.signature!, sig: "A".repeat(87) + "=" } }), table, "invalid"],
  ])("%s", (_what, change, keys, expected) => {
    expect(addonTrust(change(signedAddon(signer, addon)), keys)).toBe(expected);
  });
});
