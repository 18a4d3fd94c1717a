import { describe, expect, it } from "vitest";
import { floatingFit, readWatchCameras, rowSlots } from "./watchCameras";

describe("watch-together camera tiles", () => {
  it.each([
    [840, 3, 3, 0],
    [840, 5, 5, 0],
    [840, 6, 4, 2],
    [160, 2, 0, 2],
    [100, 1, 0, 1],
  ])("a %d px row with %d people shows %d tiles and +%d", (width, count, shown, more) => {
    expect(rowSlots(width, count)).toEqual({ shown, more });
  });

  it.each([
    [600, 4],
    [150, 1],
    [100, 0],
  ])("a %d px video floats %d tiles", (height, fit) => {
    expect(floatingFit(height)).toBe(fit);
  });

  it("keeps up to 8 names of 1 to 199 characters and a known corner", () => {
    const names = ["a", "", "x".repeat(200), 5, "b", "c", "d", "e", "f", "g", "h", "i"];
    expect(readWatchCameras(JSON.stringify({ corner: "tl", floated: names }))).toEqual({ corner: "tl", floated: ["a", "b", "c", "d", "e", "f", "g", "h"] });
    expect(readWatchCameras("nope")).toEqual({ corner: "br", floated: [] });
  });
});
