import { describe, expect, test } from "vitest";
import {
  isSingleRecordEntry,
  mergeIdentityParts,
  parseIdentity,
  serializeIdentity,
  splitIdentitySecret,
  tryParseIdentity,
  type Identity,
} from "./identityRecord";

const full: Identity = {
  publicKey: "pub",
  username: "ana",
  pfp: "data:image/png;base64,AA==",
  privateKeyBytes: Uint8Array.from([1, 2, 3]),
  encryptionPublicKey: "boxpub",
  encryptionPrivateKeyBytes: Uint8Array.from([9, 8]),
  servers: [{ id: "s1", name: "One", url: "https://one.example", pushEnabled: true }],
  sessionTokens: { "https://one.example": "tok" },
  favGifs: [{ id: "g1", gifUrl: "https://g/1.gif" }],
  caretColor: "#ff0000",
};

describe("full form", () => {
  test("keys in their fixed order, private keys as standard base64", () => {
    expect(Object.keys(JSON.parse(serializeIdentity(full)))).toEqual([
      "publicKey", "username", "pfp", "servers", "sessionTokens", "favGifs",
      "caretColor", "encryptionPublicKey", "privateKeyB64", "encryptionPrivateKeyB64",
    ]);
    const raw = JSON.parse(serializeIdentity(full));
    expect(raw.privateKeyB64).toBe("AQID");
    expect(raw.encryptionPrivateKeyB64).toBe("CQg=");
  });

  test("absent members are left out; absent maps and lists written empty", () => {
    const text = serializeIdentity({ publicKey: "p", username: "u" } as Identity);
    expect(text).toBe('{"publicKey":"p","username":"u","servers":[],"sessionTokens":{},"favGifs":[]}');
  });

  test("round-trips, defaults for missing lists and maps", () => {
    expect(parseIdentity(serializeIdentity(full))).toEqual(full);
    expect(parseIdentity('{"publicKey":"p"}')).toEqual({
      publicKey: "p", username: "", servers: [], sessionTokens: {}, favGifs: [],
    });
  });

  test.each(["not json", "[]", "null", '"text"', '{"username":"x"}', '{"publicKey":"p","privateKeyB64":"%%%"}'])(
    "%s is not an identity",
    (text) => expect(tryParseIdentity(text)).toBeNull(),
  );
});

describe("split and merge", () => {
  test("secret holds the four keys in order, meta every other key", () => {
    const { secret, meta } = splitIdentitySecret(serializeIdentity(full));
    expect(Object.keys(JSON.parse(secret))).toEqual([
      "privateKeyB64", "publicKey", "encryptionPublicKey", "encryptionPrivateKeyB64",
    ]);
    expect(Object.keys(JSON.parse(meta))).toEqual([
      "username", "pfp", "servers", "sessionTokens", "favGifs", "caretColor",
    ]);
  });

  test("merge gives back the same identity", () => {
    const { secret, meta } = splitIdentitySecret(serializeIdentity(full));
    expect(parseIdentity(mergeIdentityParts(secret, meta))).toEqual(full);
  });

  test("secret keys win over the metadata; missing metadata leaves only the keys", () => {
    expect(JSON.parse(mergeIdentityParts('{"publicKey":"real"}', '{"publicKey":"fake","username":"u"}'))).toEqual({
      publicKey: "real",
      username: "u",
    });
    expect(parseIdentity(mergeIdentityParts('{"publicKey":"p"}', null)).username).toBe("");
  });

  test.each([
    ['{"privateKeyB64":"a","publicKey":"p"}', false],
    ['{"privateKeyB64":"a","publicKey":"p","encryptionPublicKey":"b","encryptionPrivateKeyB64":"c"}', false],
    ['{"privateKeyB64":"a","publicKey":"p","username":"u"}', true],
    ['{"publicKey":"p","servers":[]}', true],
  ])("single-record form of %s: %s", (entry, expected) => {
    expect(isSingleRecordEntry(entry)).toBe(expected);
  });
});
