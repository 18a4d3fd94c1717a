import { describe, expect, test } from "vitest";
import {
  applyItemUpdate,
  batchCorner,
  fitView,
  frontZ,
  gridSpacing,
  isCanvasMediaPath,
  noteColor,
  noteCommit,
  pictureRefusal,
  pictureSize,
  pinCorner,
  resizeItem,
  scalePercent,
  shownPicture,
  stepFont,
  wheelAction,
  zoomAround,
  type CanvasItem,
} from "./canvasRules";

const item = (fields: Partial<CanvasItem>): CanvasItem => ({ id: "a", kind: "text", x: 0, y: 0, w: 220, h: 140, z: 0, updatedAt: 10, ...fields });

describe("live updates", () => {
  test.each([
    ["an older update changes nothing", 5, "old"],
    ["an equal time replaces", 10, "new"],
    ["a newer update replaces", 11, "new"],
  ])("%s", (_name, updatedAt, expected) => {
    const held = [item({ text: "old" })];
    const next = applyItemUpdate(held, item({ text: updatedAt === 5 ? "stale" : "new", updatedAt }));
    expect(next[0]!.text).toBe(expected === "old" ? "old" : "new");
  });

  test("an unknown id is added", () => {
    expect(applyItemUpdate([item({})], item({ id: "b" })).map((i) => i.id)).toEqual(["a", "b"]);
  });
});

describe("view", () => {
  test("an empty board centres the origin at scale 1", () => {
    expect(fitView([], { width: 800, height: 600 })).toEqual({ panX: 400, panY: 300, scale: 1 });
  });

  test("fitting never enlarges and centres the items", () => {
    const view = fitView([item({ x: 100, y: 100, w: 100, h: 100 })], { width: 800, height: 600 });
    expect(view).toEqual({ scale: 1, panX: 250, panY: 150 });
  });

  test("fitting a wide board shrinks it into the view less the margin", () => {
    const view = fitView([item({ x: 0, y: 0, w: 7040, h: 10 })], { width: 800, height: 600 });
    expect(view.scale).toBeCloseTo(0.1);
  });

  test.each([
    [100, 8, "800%"],
    [0.0001, 0.05, "5%"],
    [1.25, 1.25, "125%"],
  ])("zooming by %s stops at the limits", (factor, scale, percent) => {
    const view = zoomAround({ panX: 0, panY: 0, scale: 1 }, factor, 0, 0);
    expect(view.scale).toBe(scale);
    expect(scalePercent(view.scale)).toBe(percent);
  });

  test("zooming keeps the board point under the pointer", () => {
    const before = { panX: 30, panY: -20, scale: 1.5 };
    const after = zoomAround(before, 2, 200, 100);
    const board = { x: (200 - before.panX) / before.scale, y: (100 - before.panY) / before.scale };
    expect(board.x * after.scale + after.panX).toBeCloseTo(200);
    expect(board.y * after.scale + after.panY).toBeCloseTo(100);
  });

  test.each([
    ["a mostly sideways turn pans", { deltaX: 30, deltaY: 5, deltaMode: 0, ctrlKey: false }, { pan: { dx: -30, dy: -5 } }],
    ["with Ctrl it zooms", { deltaX: 30, deltaY: 5, deltaMode: 0, ctrlKey: true }, { zoom: Math.exp(-0.0018 * 5) }],
    ["lines count 16 pixels", { deltaX: 0, deltaY: 3, deltaMode: 1, ctrlKey: false }, { zoom: Math.exp(-0.0018 * 48) }],
    ["pages are kept to 240", { deltaX: 0, deltaY: 1, deltaMode: 2, ctrlKey: false }, { zoom: Math.exp(-0.0018 * 240) }],
    ["upward is kept to -240", { deltaX: 0, deltaY: -900, deltaMode: 0, ctrlKey: false }, { zoom: Math.exp(0.0018 * 240) }],
  ])("wheel: %s", (_name, input, expected) => {
    expect(wheelAction(input)).toEqual(expected);
  });

  test.each([
    [1, 40],
    [0.25, 10],
    [0.24, null],
  ])("the dot grid at scale %s", (scale, spacing) => {
    expect(gridSpacing(scale)).toBe(spacing);
  });
});

describe("items", () => {
  test.each([
    ["a note grows freely", { kind: "text" as const, w: 220, h: 140 }, 30, -200, { width: 250, height: 24 }],
    ["a note stops at 4,000", { kind: "text" as const, w: 3990, h: 140 }, 50, 0, { width: 4000, height: 140 }],
    ["a picture follows the wider movement", { kind: "image" as const, w: 200, h: 100 }, 100, 10, { width: 300, height: 150 }],
    ["a picture follows the taller movement", { kind: "image" as const, w: 200, h: 100 }, 10, 50, { width: 300, height: 150 }],
    ["a wide picture keeps 24 of height", { kind: "image" as const, w: 400, h: 100 }, -1000, 0, { width: 96, height: 24 }],
  ])("resize: %s", (_name, start, dx, dy, expected) => {
    expect(resizeItem(start, dx, dy)).toEqual(expected);
  });

  test.each([
    [{ width: 4000, height: 1000 }, { width: 360, height: 90 }],
    [{ width: 10, height: 10 }, { width: 24, height: 24 }],
    [{ width: 200, height: 100 }, { width: 200, height: 100 }],
    [null, { width: 300, height: 200 }],
    [{ width: 10000, height: 10 }, { width: 360, height: 24 }],
  ])("picture of %j is placed as %j", (natural, expected) => {
    expect(pictureSize(natural)).toEqual(expected);
  });

  test("three pictures at once land 28 units apart diagonally", () => {
    const size = { width: 100, height: 50 };
    expect([0, 1, 2].map((n) => batchCorner({ x: 0, y: 0 }, size, n))).toEqual([
      { x: -50, y: -25 },
      { x: -22, y: 3 },
      { x: 6, y: 31 },
    ]);
  });

  test.each([
    ["an empty canvas centres on the origin", [], { x: -50, y: -25 }],
    ["beside the others, top-aligned", [item({ x: 10, y: 20, w: 100, h: 100 })], { x: 150, y: 20 }],
    ["below when the right side is full", [item({ x: 0, y: 20, w: 99_950, h: 100 })], { x: 0, y: 160 }],
  ])("pinning: %s", (_name, items, expected) => {
    expect(pinCorner(items, { width: 100, height: 50 })).toEqual(expected);
  });

  test.each([
    ["already the single top item", [item({ id: "a", z: 3 }), item({ id: "b", z: 1 })], "a", null],
    ["sharing the top", [item({ id: "a", z: 3 }), item({ id: "b", z: 3 })], "a", 4],
    ["below another", [item({ id: "a", z: 1 }), item({ id: "b", z: 3 })], "a", 4],
  ])("bring to front: %s", (_name, items, id, z) => {
    expect(frontZ(items, id)).toBe(z);
  });

  test.each([
    [{ type: "image/svg+xml", size: 10 }, 0, "Only JPEG, PNG, WebP and GIF pictures can be pinned."],
    [{ type: "image/png", size: 20_971_521 }, 0, "That picture is over 20 MB."],
    [{ type: "image/png", size: 20_971_520 }, 500, "This canvas is full."],
    [{ type: "image/webp", size: 20_971_520 }, 499, null],
  ])("pinning %j onto %s items", (file, count, refusal) => {
    expect(pictureRefusal(file, count)).toBe(refusal);
  });

  test.each([
    ["", "  ", "delete"],
    ["", "hello", { text: "hello" }],
    ["hello", "", { text: "" }],
    ["same", "same", null],
  ])("leaving a note with %j → %j", (before, after, expected) => {
    expect(noteCommit(before, after)).toEqual(expected);
  });

  test.each([
    ["/uploads/media/0f8fad5b-d9cb-469f-a165-70867728950e.png", true],
    ["/uploads/media/0f8fad5b-d9cb-469f-a165-70867728950e_thumb.webp", true],
    ["/uploads/media/0F8FAD5B-D9CB-469F-A165-70867728950E.png", false],
    ["/uploads/media/../secret.png", false],
    ["https://elsewhere.example/uploads/media/0f8fad5b-d9cb-469f-a165-70867728950e.png", false],
  ])("media path %s is fetched: %s", (path, fetched) => {
    expect(isCanvasMediaPath(path)).toBe(fetched);
  });

  test("the full picture shows beyond 380 device pixels, else the thumbnail", () => {
    const picture = { w: 200, imageUrl: "/full", thumbUrl: "/thumb" };
    expect(shownPicture(picture, 1, 1.9)).toBe("/thumb");
    expect(shownPicture(picture, 1, 2)).toBe("/full");
  });

  test("font size steps by 4 within 10 and 120, unknown colours draw yellow", () => {
    expect([stepFont(24, 1), stepFont(12, -1), stepFont(118, 1)]).toEqual([28, 10, 120]);
    expect(noteColor("orange").name).toBe("yellow");
  });
});
