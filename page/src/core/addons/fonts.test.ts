import { expect, test } from "vitest";
import { FLAG_FONT_FAMILY } from "../flagFont";
import { fontFamilyFor } from "./fonts";

test.each([
  ["inter", '"Inter", "Noto Color Emoji", system-ui, sans-serif'],
  ["quicksand", '"Quicksand", "Noto Color Emoji", system-ui, sans-serif'],
  ["unknown", '"Inter", "Noto Color Emoji", system-ui, sans-serif'],
])("the %s stack names the colour emoji face after the chosen font", (key, stack) => {
  expect(fontFamilyFor(key)).toBe(`"${FLAG_FONT_FAMILY}", ${stack}`);
});
