// The identity file as the settings export writes it and onboarding reads it back.
import { describe, expect, test } from "vitest";
import { bytesToBase64, bytesToBase64Url } from "./encoding";
import { exportIdentityFile } from "../pairing/identityExport";
import { WRONG_PASSPHRASE, importIdentityFile, sealIdentityFile, type IdentityFile } from "./identityFile";
import { sampleIdentity } from "../testing/identities";
import { boxPair } from "../testing/keys";
import { flipOneCharacter } from "../testing/tamper";

const PASS = "correct horse";
const identity = () => ({ ...sampleIdentity(), pfp: "data:image/png;base64,AAAA", caretColor: "#ff0000" });

async function otherSigningKey(): Promise<{ pkcs8: Uint8Array; publicKey: string }> {
  const pair = (await crypto.subtle.generateKey({ name: "Ed25519" }, true, ["sign", "verify"])) as CryptoKeyPair;
  return {
    pkcs8: new Uint8Array(await crypto.subtle.exportKey("pkcs8", pair.privateKey)),
    publicKey: bytesToBase64Url(new Uint8Array(await crypto.subtle.exportKey("raw", pair.publicKey))),
  };
}

describe("identity file", () => {
  test("exported and imported with the same passphrase, it gives back the identity", async () => {
    const source = identity();
    const file = await exportIdentityFile(source, PASS);
    expect(Object.keys(file)).toEqual([
      "version",
      "publicKey",
      "username",
      "pfp",
      "encryptedPrivateKey",
      "salt",
      "iv",
      "encryptionPublicKey",
      "encryptedEncryptionPrivateKey",
      "encryptionKeyIv",
      "servers",
    ]);
    expect(file).toMatchObject({ version: 1, publicKey: source.publicKey, username: "ana", servers: source.servers });
    expect(JSON.stringify(file)).not.toContain(bytesToBase64(source.privateKeyBytes!));
    expect(JSON.stringify(file)).not.toContain("token-one");

    const imported = await importIdentityFile(JSON.parse(JSON.stringify(file, null, 2)) as IdentityFile, PASS);
    expect(imported).toEqual({
      publicKey: source.publicKey,
      username: "ana",
      pfp: source.pfp,
      privateKeyBytes: source.privateKeyBytes,
      encryptionPublicKey: source.encryptionPublicKey,
      encryptionPrivateKeyBytes: source.encryptionPrivateKeyBytes,
      servers: source.servers,
      sessionTokens: {},
      favGifs: [],
    });
  });

  test("a wrong passphrase and an edited member are refused with the same text", async () => {
    const file = await exportIdentityFile(identity(), PASS);
    await expect(importIdentityFile(file, "correct horsf")).rejects.toThrow(WRONG_PASSPHRASE);
    for (const member of ["encryptedEncryptionPrivateKey", "encryptedPrivateKey", "iv"] as const) {
      const edited = { ...file, [member]: flipOneCharacter(file[member]!) };
      await expect(importIdentityFile(edited, PASS), member).rejects.toThrow(WRONG_PASSPHRASE);
    }
  });

  test("a file without the box-key members imports with an empty box key", async () => {
    const { encryptionPublicKey: _pub, encryptedEncryptionPrivateKey: _key, encryptionKeyIv: _iv, ...older } =
      await exportIdentityFile(identity(), PASS);
    const imported = await importIdentityFile(older, PASS);
    expect(imported.encryptionPublicKey).toBe("");
    expect(imported).not.toHaveProperty("encryptionPrivateKeyBytes");
    expect(imported.privateKeyBytes).toEqual(identity().privateKeyBytes);
  });

  test("private keys that do not belong to the stated public keys are refused", async () => {
    const source = identity();
    const other = await otherSigningKey();
    const foreignSigning = await sealIdentityFile(source, other.pkcs8, source.encryptionPrivateKeyBytes!, PASS, true);
    await expect(importIdentityFile(foreignSigning, PASS)).rejects.toThrow(WRONG_PASSPHRASE);

    const foreignBox = await sealIdentityFile(source, source.privateKeyBytes!, boxPair(9).secretKey, PASS, true);
    await expect(importIdentityFile(foreignBox, PASS)).rejects.toThrow(WRONG_PASSPHRASE);

    const notAKey = await sealIdentityFile(source, new Uint8Array(48).fill(1), source.encryptionPrivateKeyBytes!, PASS, true);
    await expect(importIdentityFile(notAKey, PASS)).rejects.toThrow(WRONG_PASSPHRASE);

    // The same keys under their own public key import.
    const matching = await sealIdentityFile({ ...source, publicKey: other.publicKey }, other.pkcs8, source.encryptionPrivateKeyBytes!, PASS, true);
    expect((await importIdentityFile(matching, PASS)).publicKey).toBe(other.publicKey);
  });

  test("without both private keys there is nothing to export", async () => {
    const { privateKeyBytes: _dropped, ...withoutSigning } = identity();
    await expect(exportIdentityFile(withoutSigning, PASS)).rejects.toThrow("Identity export is not available in this context");
  });
});
