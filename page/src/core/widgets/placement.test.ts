import { describe, expect, it } from "vitest";
import { contextMenuPosition, roleMenuPosition } from "./placement";

const viewport = { width: 1200, height: 800 };

describe("contextMenuPosition", () => {
  it.each([
    // 800 − 36 × 10 − 10 (padding and border) − 8
    [{ x: 100, y: 700 }, 10, { left: 100, top: 422 }],
    [{ x: 1150, y: 100 }, 3, { left: 1016, top: 100 }],
    [{ x: 10, y: 2 }, 3, { left: 10, top: 8 }],
    [{ x: 10, y: 790 }, 30, { left: 10, top: 8 }],
  ])("%o with %i options → %o", (point, rows, expected) => {
    expect(contextMenuPosition(point, rows, viewport)).toEqual(expected);
  });
});

describe("roleMenuPosition", () => {
  it.each([
    [{ left: 50, bottom: 100 }, 3, { x: 50, y: 104, originY: "top" }],
    [{ left: 1100, bottom: 100 }, 3, { x: 996, y: 104, originY: "top" }],
    [{ left: 50, bottom: 760 }, 4, { x: 50, y: 638, originY: "bottom" }],
  ])("trigger %o with %i options → %o", (trigger, rows, expected) => {
    expect(roleMenuPosition(trigger, rows, viewport)).toEqual(expected);
  });
});
