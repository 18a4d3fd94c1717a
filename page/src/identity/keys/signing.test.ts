// The browser path: no host, the page signs with WebCrypto.
import { createPublicKey, verify } from "node:crypto";
import { describe, expect, test } from "vitest";
import { base64UrlToBytes, bytesToBase64Url } from "./encoding";
import { hasChannelMessageForm, NO_SIGNING_KEY, REFUSED_CHALLENGE, signChallenge, signDm, signJoin, signMessage } from "./signing";
import { RFC8032_EMPTY_SIGNATURE, RFC8032_PKCS8, RFC8032_PUBLIC } from "../testing/keys";

const publicKey = createPublicKey({
  key: { kty: "OKP", crv: "Ed25519", x: bytesToBase64Url(RFC8032_PUBLIC) },
  format: "jwk",
});
const verifies = (signedText: string, signature: string) =>
  verify(null, Buffer.from(signedText, "utf8"), publicKey, Buffer.from(base64UrlToBytes(signature)));

const key = RFC8032_PKCS8;
const signers: [string, () => Promise<string>, string][] = [
  ["message", () => signMessage(key, "a:b", "c1", "2024-01-01T00:00:00.000Z"), "c1:2024-01-01T00:00:00.000Z:a:b"],
  ["message with unicode", () => signMessage(key, "héllo 👋", "7", "1700000000000"), "7:1700000000000:héllo 👋"],
  [
    "direct message",
    () => signDm(key, "bm9uY2U=", "friendKey", "2024-05-06T07:08:09.010Z"),
    "dm:friendKey:2024-05-06T07:08:09.010Z:bm9uY2U=",
  ],
  ["join", () => signJoin(key, "myKey", "2024-01-01T00:00:00.000Z"), "join:myKey:2024-01-01T00:00:00.000Z"],
  ["challenge", () => signChallenge(key, "  server challenge:42 "), "  server challenge:42 "],
];

describe("signing in the page", () => {
  test.each(signers)("%s signs exactly its string", async (_name, sign, signedText) => {
    const signature = await sign();
    expect(signature).toMatch(/^[A-Za-z0-9_-]{86}$/);
    expect(verifies(signedText, signature)).toBe(true);
  });

  test("matches the published vector for the empty message", async () => {
    expect(await signChallenge(key, "")).toBe(bytesToBase64Url(RFC8032_EMPTY_SIGNATURE));
  });

  test("without key bytes and without a host every signer fails", async () => {
    await expect(signMessage(undefined, "x", "c", "t")).rejects.toThrow(NO_SIGNING_KEY);
    await expect(signDm(undefined, "e", "r", "t")).rejects.toThrow(NO_SIGNING_KEY);
    await expect(signJoin(undefined, "p", "t")).rejects.toThrow(NO_SIGNING_KEY);
    await expect(signChallenge(undefined, "c")).rejects.toThrow(NO_SIGNING_KEY);
  });

  test.each([
    "dm:friend:2024-01-01T00:00:00.000Z:env",
    "join:me:2024-01-01T00:00:00.000Z",
    "join:",
    "general:2024-01-01T00:00:00.000Z:hand over the account",
    "c1:2024-01-01T00:00:00Z:",
    "room:with:colons:2024-06-01T12:30:00.000+02:00:text",
    "c1:Mon, 01 Jan 2024 00:00:00 GMT:text",
  ])(
    "the sign-in signer refuses %s",
    async (challenge) => {
      await expect(signChallenge(key, challenge)).rejects.toThrow(REFUSED_CHALLENGE);
    },
  );

  test.each(["nonce dm:join:", "lumetta-sign-in:Zm9vYmFy_-", "a:b:c", "sign-in:abc:def"])("the challenge %s is signed", async (challenge) => {
    const signature = await signChallenge(key, challenge);
    expect(verifies(challenge, signature)).toBe(true);
  });

  test("a challenge of many colons is checked without a long search", () => {
    expect(hasChannelMessageForm(":".repeat(100_000))).toBe(false);
    expect(hasChannelMessageForm("x".repeat(50_000) + ":2024-01-01T00:00:00Z:" + "y".repeat(50_000))).toBe(true);
  });
});
