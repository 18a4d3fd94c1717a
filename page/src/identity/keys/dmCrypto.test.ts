import nacl from "tweetnacl";
import { describe, expect, test } from "vitest";
import { DECRYPT_FAILED, MALFORMED_ENVELOPE, NO_ENCRYPTION_KEY, decryptDm, encryptDm } from "./dmCrypto";
import { base64ToBytes, bytesToBase64 } from "./encoding";
import { boxPair } from "../testing/keys";

const alice = boxPair(1);
const bob = boxPair(2);
const b64 = bytesToBase64;

describe("direct-message envelopes in the page", () => {
  test("sealed by one side, opened by the other with the other party's key", async () => {
    const envelope = await encryptDm(alice.secretKey, b64(bob.publicKey), "héllo");
    expect(await decryptDm(bob.secretKey, b64(alice.publicKey), envelope)).toBe("héllo");
    // The sender reads its own message back with the friend's key.
    expect(await decryptDm(alice.secretKey, b64(bob.publicKey), envelope)).toBe("héllo");
  });

  test("the envelope is nonce, then the box output, as padded base64", async () => {
    const text = "twelve bytes";
    const envelope = await encryptDm(alice.secretKey, b64(bob.publicKey), text);
    const bytes = base64ToBytes(envelope);
    expect(bytes.length).toBe(40 + 12);
    expect(envelope.length % 4).toBe(0);
    const opened = nacl.box.open(bytes.subarray(24), bytes.subarray(0, 24), alice.publicKey, bob.secretKey);
    expect(opened && new TextDecoder().decode(opened)).toBe(text);
  });

  test("two seals of the same text differ", async () => {
    const one = await encryptDm(alice.secretKey, b64(bob.publicKey), "same");
    const two = await encryptDm(alice.secretKey, b64(bob.publicKey), "same");
    expect(one).not.toBe(two);
  });

  test.each([
    [23, MALFORMED_ENVELOPE],
    [24, DECRYPT_FAILED],
    [39, DECRYPT_FAILED],
    [60, DECRYPT_FAILED],
  ])("an envelope of %i bytes fails with %s", async (length, message) => {
    const envelope = b64(new Uint8Array(length));
    await expect(decryptDm(bob.secretKey, b64(alice.publicKey), envelope)).rejects.toThrow(message);
  });

  test("an altered envelope does not open", async () => {
    const bytes = base64ToBytes(await encryptDm(alice.secretKey, b64(bob.publicKey), "x"));
    bytes[30] ^= 1;
    await expect(decryptDm(bob.secretKey, b64(alice.publicKey), b64(bytes))).rejects.toThrow(DECRYPT_FAILED);
  });

  test("malformed UTF-8 inside becomes the replacement character", async () => {
    const nonce = new Uint8Array(24);
    const sealed = nacl.box(Uint8Array.from([0x61, 0xff, 0x62]), nonce, bob.publicKey, alice.secretKey);
    const envelope = b64(Uint8Array.from([...nonce, ...sealed]));
    expect(await decryptDm(bob.secretKey, b64(alice.publicKey), envelope)).toBe("a\uFFFDb");
  });

  test("without key bytes and without a host both operations fail", async () => {
    await expect(encryptDm(undefined, b64(bob.publicKey), "x")).rejects.toThrow(NO_ENCRYPTION_KEY);
    await expect(decryptDm(undefined, b64(bob.publicKey), "AAAA")).rejects.toThrow(NO_ENCRYPTION_KEY);
  });
});
