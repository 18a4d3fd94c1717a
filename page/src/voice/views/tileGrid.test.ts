import { describe, expect, it } from "vitest";
import { cameraRequestSize, tileGrid } from "./tileGrid";

describe("tileGrid", () => {
  it.each([
    [1, 1000, 600, 1, 992, 558],
    [2, 1000, 600, 1, 519, 291],
    [4, 1000, 600, 2, 492, 276],
    [3, 400, 1000, 1, 392, 220],
    [5, 1200, 400, 3, 341, 191],
  ])("%d tiles in %d × %d: %d columns of %d × %d", (n, w, h, columns, tileWidth, tileHeight) => {
    expect(tileGrid(n, w, h)).toMatchObject({ columns, tileWidth, tileHeight });
  });
});

describe("cameraRequestSize", () => {
  it.each<["enlarged" | "strip" | "grid", number, number, [number, number]]>([
    ["enlarged", 100, 1, [1280, 720]],
    ["strip", 2000, 2, [320, 180]],
    ["grid", 400, 2, [1280, 720]],
    ["grid", 400, 1, [640, 360]],
    ["grid", 400, 3, [1280, 720]],
    ["grid", 700, 0.5, [1280, 720]],
    ["grid", 300, 0.5, [640, 360]],
  ])("%s tile %d px at ratio %d asks %j", (place, width, ratio, size) => {
    expect(cameraRequestSize(place, width, ratio)).toEqual(size);
  });
});
