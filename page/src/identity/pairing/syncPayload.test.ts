import { describe, expect, test } from "vitest";
import { exportSyncPayload } from "./identityExport";
import { WRONG_CODE, importSyncPayload, isSyncPayloadShape, sealSyncPayload } from "./syncPayload";
import { sampleIdentity } from "../testing/identities";
import { boxPair } from "../testing/keys";
import { flipOneCharacter } from "../testing/tamper";

const CODE = "ABCD2345";
const identity = () => ({ ...sampleIdentity(), pfp: "data:image/png;base64,AAAA", caretColor: "#00ff00" });

describe("device-sync payload", () => {
  test("round trip with the code: members in order, no picture or session tokens", async () => {
    const source = identity();
    const payload = await exportSyncPayload(source, CODE);
    expect(Object.keys(payload)).toEqual([
      "version",
      "publicKey",
      "username",
      "encryptedPrivateKey",
      "salt",
      "iv",
      "servers",
      "caretColor",
      "encryptionPublicKey",
      "encryptedEncryptionPrivateKey",
      "encryptionKeyIv",
    ]);
    const text = JSON.stringify(payload);
    expect(text).not.toContain("pfp");
    expect(text).not.toContain("token-one");

    expect(await importSyncPayload(JSON.parse(text), CODE)).toEqual({
      publicKey: source.publicKey,
      username: "ana",
      privateKeyBytes: source.privateKeyBytes,
      encryptionPublicKey: source.encryptionPublicKey,
      encryptionPrivateKeyBytes: source.encryptionPrivateKeyBytes,
      servers: source.servers,
      sessionTokens: {},
      favGifs: [],
      caretColor: "#00ff00",
    });
  });

  test("without a caret colour the member is left out", async () => {
    const { caretColor: _none, ...plain } = identity();
    expect(Object.keys(await exportSyncPayload(plain, CODE))).not.toContain("caretColor");
  });

  test("another code, an edited box key, missing box members and a foreign key are refused", async () => {
    const source = identity();
    const payload = await exportSyncPayload(source, CODE);
    await expect(importSyncPayload(payload, "ABCD2346")).rejects.toThrow(WRONG_CODE);
    const edited = { ...payload, encryptedEncryptionPrivateKey: flipOneCharacter(payload.encryptedEncryptionPrivateKey) };
    await expect(importSyncPayload(edited, CODE)).rejects.toThrow(WRONG_CODE);
    for (const member of ["encryptionPublicKey", "encryptedEncryptionPrivateKey", "encryptionKeyIv"] as const) {
      const { [member]: _gone, ...missing } = payload;
      await expect(importSyncPayload(missing as typeof payload, CODE), member).rejects.toThrow(WRONG_CODE);
    }
    await expect(importSyncPayload({ ...payload, encryptionKeyIv: "%%%" }, CODE)).rejects.toThrow(WRONG_CODE);
    const foreign = await sealSyncPayload(source, source.privateKeyBytes!, boxPair(8).secretKey, CODE);
    await expect(importSyncPayload(foreign, CODE)).rejects.toThrow(WRONG_CODE);
  });

  test("malformed server entries from the other device are left out", async () => {
    const source = identity();
    const payload = await exportSyncPayload(source, CODE);
    const servers = [...source.servers, { id: 5, name: "bad" }, null, "https://x.example"];
    const imported = await importSyncPayload({ ...payload, servers } as unknown as typeof payload, CODE);
    expect(imported.servers).toEqual(source.servers);
  });

  test.each<[unknown, boolean]>([
    [{ version: 1, publicKey: "k", encryptedPrivateKey: "e" }, true],
    [{ version: 2, publicKey: "k", encryptedPrivateKey: "e" }, false],
    [{ version: 1, publicKey: "", encryptedPrivateKey: "e" }, false],
    [{ version: 1, publicKey: "k" }, false],
    ["text", false],
    [[1], false],
    [null, false],
  ])("shape %j → %s", (value, expected) => {
    expect(isSyncPayloadShape(value)).toBe(expected);
  });
});
