import { describe, expect, test } from "vitest";
import { formatTimestampToken } from "./timestamp";

const NOW = Date.UTC(2025, 5, 15, 12, 0, 0);
const s = (ms: number) => String(Math.floor(ms / 1000));

describe("formatTimestampToken", () => {
  test.each([
    [NOW - 5 * 60_000, "5 minutes ago"],
    [NOW + 90_000, "in 2 minutes"],
    [NOW - 3 * 3_600_000 - 10 * 60_000, "3 hours ago"],
    [NOW - 24 * 3_600_000, "yesterday"],
    [NOW - 10 * 86_400_000, "10 days ago"],
    [NOW, "this minute"],
  ])("relative %s", (at, expected) => {
    expect(formatTimestampToken(s(at), "R", NOW, "en")).toBe(expected);
  });

  test("second 0 reads in days", () => {
    expect(formatTimestampToken("0", "R", NOW, "en")).toMatch(/^\d{1,3},?\d{3} days ago$/);
  });

  test("full date with short time, with or without F", () => {
    const expected = new Intl.DateTimeFormat("en", { dateStyle: "full", timeStyle: "short" }).format(NOW);
    expect(formatTimestampToken(s(NOW), undefined, NOW, "en")).toBe(expected);
    expect(formatTimestampToken(s(NOW), "F", NOW, "en")).toBe(expected);
  });
});
