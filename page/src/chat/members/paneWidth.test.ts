import { expect, it } from "vitest";
import { readPaneWidth, shownPaneWidth } from "./paneWidth";

it.each([
  [null, 184],
  ["", 184],
  ["wide", 184],
  ["NaN", 184],
  ["Infinity", 184],
  ["10", 160],
  ["9999", 420],
  ["200.4", 200],
  ["200.5", 201],
  ["300", 300],
])("a stored width of %j is read as %i", (text, width) => {
  expect(readPaneWidth(text)).toBe(width);
});

it.each([
  [300, 1200, 300],
  [300, 600, 240],
  [300, 400, 160],
  [160, 100, 160],
])("width %i in a %i-pixel window shows as %i", (width, windowWidth, shown) => {
  expect(shownPaneWidth(width, windowWidth)).toBe(shown);
});
