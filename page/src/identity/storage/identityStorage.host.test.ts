import { beforeEach, describe, expect, test, vi } from "vitest";
import { ensureEncryptionKey, storeIdentity, wipeIdentity } from "./identityStorage";
import { splitIdentitySecret } from "./identityRecord";
import { readStoredBoxKey, readStoredSigningKey } from "../keys/storedKeys";
import { sampleFullText, sampleIdentity } from "../testing/identities";

const host = await vi.hoisted(async () => (await import("../testing/fakeHost")).createFakeHost());

beforeEach(() => host.reset());

describe("host stores", () => {
  test("every key-store call names the account identity", async () => {
    await storeIdentity(sampleFullText());
    await readStoredSigningKey();
    await wipeIdentity();
    for (const call of host.calls.filter((c) => c.command.startsWith("keychain") || c.command === "identity_wipe")) {
      expect(call.args.account).toBe("identity");
    }
  });

  test("the stored private keys can be read back for export", async () => {
    host.keychain = splitIdentitySecret(sampleFullText()).secret;
    expect(await readStoredSigningKey()).toEqual(sampleIdentity().privateKeyBytes);
    expect(await readStoredBoxKey()).toEqual(sampleIdentity().encryptionPrivateKeyBytes);
    host.keychain = null;
    expect(await readStoredSigningKey()).toBeUndefined();
  });

  test("ensureEncryptionKey leaves an entry with a box key, and a missing entry, alone", async () => {
    expect(await ensureEncryptionKey()).toBeNull();
    host.keychain = splitIdentitySecret(sampleFullText()).secret;
    expect(await ensureEncryptionKey()).toBeNull();
    expect(host.commands()).toEqual(["keychain_get", "keychain_get"]);
  });

  test("ensureEncryptionKey with an empty box key makes one, loads it, then stores it", async () => {
    host.keychain = JSON.stringify({ privateKeyB64: "a", publicKey: "p", encryptionPublicKey: "" });
    const key = await ensureEncryptionKey();
    expect(host.commands()).toEqual(["keychain_get", "load_encryption_key", "keychain_set"]);
    const entry = JSON.parse(host.keychain!);
    expect(entry).toMatchObject({ privateKeyB64: "a", publicKey: "p", encryptionPublicKey: key });
    expect(host.calls[1].args).toEqual({ rawB64: entry.encryptionPrivateKeyB64 });
  });
});
