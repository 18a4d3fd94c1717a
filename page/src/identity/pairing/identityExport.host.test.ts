// Under the desktop host the page holds no private key: the export reads them back from the
// key-store entry, and refuses when that entry is missing or belongs to someone else.
import { beforeEach, describe, expect, test, vi } from "vitest";
import { bytesToBase64 } from "../keys/encoding";
import { EXPORT_UNAVAILABLE, SYNC_UNAVAILABLE, exportIdentityFile, exportSyncPayload } from "./identityExport";
import { importIdentityFile } from "../keys/identityFile";
import { withoutPrivateKeys } from "../storage/identityRecord";
import { importSyncPayload } from "./syncPayload";
import { sampleBoxKeyB64, sampleIdentity, sampleSigningKeyB64 } from "../testing/identities";
import { boxPair } from "../testing/keys";

const host = await vi.hoisted(async () => (await import("../testing/fakeHost")).createFakeHost());

const pageIdentity = () => withoutPrivateKeys(sampleIdentity());
const entry = (members: Record<string, string>) =>
  JSON.stringify({ publicKey: sampleIdentity().publicKey, encryptionPublicKey: sampleIdentity().encryptionPublicKey, ...members });

beforeEach(() => host.reset());

describe("export under the desktop host", () => {
  test("the keys come from the key-store entry", async () => {
    host.keychain = entry({ privateKeyB64: sampleSigningKeyB64, encryptionPrivateKeyB64: sampleBoxKeyB64 });
    const file = await exportIdentityFile(pageIdentity(), "pass");
    expect(host.commands()).toContain("keychain_get");
    const imported = await importIdentityFile(file, "pass");
    expect(imported.privateKeyBytes).toEqual(sampleIdentity().privateKeyBytes);
    expect(imported.encryptionPrivateKeyBytes).toEqual(sampleIdentity().encryptionPrivateKeyBytes);

    const payload = await exportSyncPayload(pageIdentity(), "CODE2345");
    expect((await importSyncPayload(payload, "CODE2345")).publicKey).toBe(sampleIdentity().publicKey);
  });

  test.each([
    ["no entry", null],
    ["no box key", entry({ privateKeyB64: sampleSigningKeyB64 })],
    ["another identity's box key", entry({ privateKeyB64: sampleSigningKeyB64, encryptionPrivateKeyB64: bytesToBase64(boxPair(7).secretKey) })],
  ])("%s: nothing is exported", async (_name, keychain) => {
    host.keychain = keychain;
    await expect(exportIdentityFile(pageIdentity(), "pass")).rejects.toThrow(EXPORT_UNAVAILABLE);
    await expect(exportSyncPayload(pageIdentity(), "CODE2345")).rejects.toThrow(SYNC_UNAVAILABLE);
  });
});
