import { expect, test } from "vitest";
import { SYNC_CODE_ALPHABET, generateSyncCode } from "./syncCode";

test("codes have 8 characters of the alphabet and never I, L, O, 0 or 1", () => {
  expect(SYNC_CODE_ALPHABET).toHaveLength(31);
  for (let i = 0; i < 200; i++) {
    const code = generateSyncCode();
    expect(code).toMatch(/^[ABCDEFGHJKMNPQRSTUVWXYZ23456789]{8}$/);
    expect(code).not.toMatch(/[ILO01]/);
  }
});

test("bytes from 248 up are drawn again instead of wrapping round the alphabet", () => {
  const draws: number[][] = [
    [0, 30, 31, 247, 248, 255, 61, 62],
    [250, 1],
    [93],
  ];
  const asked: number[] = [];
  const code = generateSyncCode((length) => {
    asked.push(length);
    return Uint8Array.from(draws.shift()!);
  });
  // 0→A, 30→9, 31→A, 247→9 (247 = 7·31 + 30), 61→9, 62→A; then 1→B, 93→A.
  expect(code).toBe("A9A99ABA");
  expect(asked).toEqual([8, 2, 1]);
});

test("every accepted byte maps to each character equally often", () => {
  const counts = new Map<string, number>();
  for (let byte = 0; byte < 256; byte++) {
    const code = generateSyncCode(() => Uint8Array.from(byte < 248 ? Array(8).fill(byte) : [...Array(8).fill(byte), 0]));
    if (byte < 248) counts.set(code[0], (counts.get(code[0]) ?? 0) + 1);
  }
  expect(new Set(counts.values())).toEqual(new Set([8]));
});
