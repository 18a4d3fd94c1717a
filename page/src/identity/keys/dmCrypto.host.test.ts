import { beforeEach, expect, test, vi } from "vitest";
import { decryptDm, encryptDm } from "./dmCrypto";
import { bytesToBase64 } from "./encoding";
import { boxPair } from "../testing/keys";

const host = await vi.hoisted(async () => (await import("../testing/fakeHost")).createFakeHost());
const me = boxPair(3);
const friend = boxPair(4);

beforeEach(() => {
  host.reset();
  host.boxKey = me.secretKey;
});

test("without key bytes the host seals and opens with the documented arguments", async () => {
  const envelope = await encryptDm(undefined, bytesToBase64(friend.publicKey), "hi");
  await decryptDm(undefined, bytesToBase64(friend.publicKey), envelope);
  expect(host.calls).toEqual([
    { command: "encrypt_dm", args: { recipientPublicKeyB64: bytesToBase64(friend.publicKey), plaintext: "hi" } },
    { command: "decrypt_dm", args: { senderPublicKeyB64: bytesToBase64(friend.publicKey), envelopeB64: envelope } },
  ]);
});

test("envelopes cross between the host and the page both ways", async () => {
  const byHost = await encryptDm(undefined, bytesToBase64(friend.publicKey), "from host");
  expect(await decryptDm(friend.secretKey, bytesToBase64(me.publicKey), byHost)).toBe("from host");
  const byPage = await encryptDm(friend.secretKey, bytesToBase64(me.publicKey), "from page");
  expect(await decryptDm(undefined, bytesToBase64(friend.publicKey), byPage)).toBe("from page");
});

test("given box key bytes the page does the work and the host is not called", async () => {
  const envelope = await encryptDm(me.secretKey, bytesToBase64(friend.publicKey), "local");
  expect(await decryptDm(me.secretKey, bytesToBase64(friend.publicKey), envelope)).toBe("local");
  expect(host.calls).toEqual([]);
});
