import { describe, expect, test } from "vitest";
import { timeLabel } from "./timeLabel";

// Local times: the labels follow the reader's clock.
const local = (y: number, mo: number, d: number, h = 0, mi = 0, s = 0) => new Date(y, mo - 1, d, h, mi, s);
const NOW = local(2025, 6, 18, 15, 30).getTime(); // a Wednesday

describe("timeLabel", () => {
  test.each([
    [local(2025, 6, 18, 9, 5), "09:05"],
    [local(2025, 6, 18, 0, 0), "00:00"],
    [local(2025, 6, 17, 23, 59), "Yesterday at 23:59"],
    [local(2025, 6, 16, 8, 0), "Monday at 08:00"],
    [local(2025, 6, 12, 8, 0), "Thursday at 08:00"],
    [local(2025, 6, 11, 8, 0), "11/06/2025 at 08:00"],
    [local(2024, 12, 31, 18, 7), "31/12/2024 at 18:07"],
  ])("%s", (when, expected) => {
    expect(timeLabel(when.toISOString(), NOW)).toBe(expected);
  });

  test("with Shift held: the date and the time to the second", () => {
    expect(timeLabel(local(2025, 6, 18, 9, 5, 7).toISOString(), NOW, true)).toBe("18/06/2025 09:05:07");
  });

  test("an unreadable time gives no label", () => {
    expect(timeLabel("not a time", NOW)).toBe("");
  });
});
