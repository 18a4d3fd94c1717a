import { describe, expect, test } from "vitest";
import {
  bannerFileProblem,
  clampFraming,
  cropOf,
  DEFAULT_FRAMING,
  MAX_BANNER_BYTES,
  moveFraming,
  NOT_A_PICTURE,
  pictureLayout,
  TOO_LARGE,
  visibleSize,
  zoomFraming,
} from "./bannerFrame";

const tall = { width: 1200, height: 1200 };
const wide = { width: 4000, height: 1000 };

describe("banner framing", () => {
  test.each([
    ["a square picture shows its whole width", tall, 1, { width: 1200, height: 400 }],
    ["wider than 3:1 shows 3 × height", wide, 1, { width: 3000, height: 1000 }],
    ["zoom divides both", tall, 2, { width: 600, height: 200 }],
  ])("%s", (_name, picture, zoom, size) => {
    expect(visibleSize(picture, zoom)).toEqual(size);
  });

  test("zoom stays within 1 to 5", () => {
    let framing = clampFraming(tall, DEFAULT_FRAMING);
    framing = zoomFraming(tall, framing, 0.8);
    expect(framing.zoom).toBe(1);
    for (let i = 0; i < 20; i++) framing = zoomFraming(tall, framing, 1.25);
    expect(framing.zoom).toBe(5);
  });

  test.each([
    ["dragged far right", 10_000, 0],
    ["dragged far left", -10_000, 0],
    ["dragged far down", 0, 10_000],
    ["dragged far up", 0, -10_000],
  ])("the crop never leaves the picture when %s", (_name, dx, dy) => {
    for (const picture of [tall, wide]) {
      for (const zoom of [1, 2.5, 5]) {
        const framing = moveFraming(picture, { zoom, cx: 0.5, cy: 0.5 }, dx, dy, 480);
        const crop = cropOf(picture, framing);
        expect(crop.x).toBeGreaterThanOrEqual(0);
        expect(crop.y).toBeGreaterThanOrEqual(0);
        expect(crop.x + crop.width).toBeLessThanOrEqual(1 + 1e-9);
        expect(crop.y + crop.height).toBeLessThanOrEqual(1 + 1e-9);
      }
    }
  });

  test("dragging the picture right shows more of its left side", () => {
    const start = clampFraming(tall, { zoom: 2, cx: 0.5, cy: 0.5 });
    const moved = moveFraming(tall, start, 48, 0, 480);
    // 480 frame pixels show 600 picture pixels: 48 frame pixels are 60 picture pixels.
    expect(moved.cx).toBeCloseTo(0.5 - 60 / 1200);
  });

  test("the default crop of a square picture is its middle third", () => {
    const crop = cropOf(tall, DEFAULT_FRAMING);
    expect([crop.x, crop.width]).toEqual([0, 1]);
    expect(crop.y).toBeCloseTo(1 / 3);
    expect(crop.height).toBeCloseTo(1 / 3);
  });

  test("the drawn picture fills the frame", () => {
    const layout = pictureLayout(tall, DEFAULT_FRAMING, 480);
    expect(layout.width).toBe(480);
    expect(layout.top).toBeCloseTo(-160);
  });
});

describe("banner files", () => {
  test.each([
    [{ size: MAX_BANNER_BYTES, type: "image/png" }, null],
    [{ size: MAX_BANNER_BYTES + 1, type: "image/png" }, TOO_LARGE],
    [{ size: 10, type: "image/gif" }, null],
    [{ size: 10, type: "image/webp" }, null],
    [{ size: 10, type: "image/svg+xml" }, NOT_A_PICTURE],
  ])("%j → %s", (file, problem) => {
    expect(bannerFileProblem(file)).toBe(problem);
  });
});
