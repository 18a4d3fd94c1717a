import { createHash, randomBytes } from "node:crypto";
import { describe, expect, test } from "vitest";
import { safetyNumber } from "./safetyNumber";

// An independent computation: Buffer.compare orders bytewise, node's hash does SHA-256.
function expected(a: Buffer, b: Buffer): string {
  const [first, second] = Buffer.compare(a, b) <= 0 ? [a, b] : [b, a];
  const digest = createHash("sha256").update(Buffer.concat([first, second])).digest();
  return [0, 1, 2, 3, 4].map((i) => String(digest.readUInt32BE(4 * i) % 100000).padStart(5, "0")).join(" ");
}

const A = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
const B = "ICEiIyQlJicoKSorLC0uLzAxMjM0NTY3ODk6Ozw9Pj8=";

describe("safety numbers", () => {
  test("fixed vectors", async () => {
    expect(await safetyNumber(A, B)).toBe("18604 69922 06925 77839 46127");
    expect(await safetyNumber(B, A)).toBe("18604 69922 06925 77839 46127");
    // Equal keys are hashed twice.
    expect(await safetyNumber(A, A)).toBe("30129 14154 48151 68691 13375");
  });

  test("random key pairs agree with the independent computation and in both orders", async () => {
    for (let i = 0; i < 25; i++) {
      const a = randomBytes(32);
      const b = randomBytes(32);
      const number = await safetyNumber(a.toString("base64"), b.toString("base64"));
      expect(number).toBe(expected(a, b));
      expect(await safetyNumber(b.toString("base64"), a.toString("base64"))).toBe(number);
      expect(number).toMatch(/^\d{5} \d{5} \d{5} \d{5} \d{5}$/);
    }
  });

  test("keys that differ only in their last byte are ordered by it", async () => {
    const a = Buffer.alloc(32, 7);
    const b = Buffer.from(a);
    b[31] = 6;
    expect(await safetyNumber(a.toString("base64"), b.toString("base64"))).toBe(expected(b, a));
  });

  test("small group values keep their leading zeros", async () => {
    // Search a key whose first group is below 1000 so the padding is exercised.
    const fixed = Buffer.alloc(32, 1);
    for (let n = 0; n < 5000; n++) {
      const other = Buffer.alloc(32);
      other.writeUInt32BE(n);
      const want = expected(fixed, other);
      if (want.startsWith("00")) {
        expect(await safetyNumber(fixed.toString("base64"), other.toString("base64"))).toBe(want);
        return;
      }
    }
    throw new Error("no key with a small first group found");
  });
});
