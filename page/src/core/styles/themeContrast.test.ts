// Every variable pair the page draws text with, checked in the built-in palettes by the same
// contrast rule that add-on themes must pass (text 4.5, muted text and accents 3).
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, test } from "vitest";
import { contrastRatio } from "../addons/contrast";
import { themeVariables } from "../addons/themeHandler";

const TEXT = 4.5;
const MUTED = 3;
const ACCENT = 3;

// [label, text variable, background variable, minimum]
const TEXT_PAIRS: [string, string, string, number][] = [
  ["text on background", "color", "background", TEXT],
  ["text on surface", "color", "color2", TEXT],
  ["text on raised surface", "color", "color3", TEXT],
  ["text on hover", "color", "backgroundHover", TEXT],
  ["strong text on background", "color12", "background", TEXT],
  ["secondary text on background", "color11", "background", TEXT],
  ["muted text on background", "color10", "background", MUTED],
  ["muted text on surface", "color10", "color2", MUTED],
  ["faint marks on surface", "color9", "color2", MUTED],
  ["placeholder on background", "placeholderColor", "background", MUTED],
  ["placeholder on surface", "placeholderColor", "color2", MUTED],
  ["links on background", "blue11", "background", ACCENT],
  ["links on surface", "blue11", "color2", ACCENT],
  ["text on accent", "accentColor", "accentBackground", ACCENT],
];

function palettes(): Record<string, Record<string, string>> {
  const css = readFileSync(join(__dirname, "theme.css"), "utf8");
  const found: Record<string, Record<string, string>> = {};
  for (const block of css.matchAll(/\.(t_dark|t_light)\s*\{([^}]*)\}/g)) {
    const variables: Record<string, string> = {};
    for (const [, name, value] of block[2]!.matchAll(/--([A-Za-z0-9]+):\s*(#[0-9a-fA-F]{6})\s*;/g)) variables[name!] = value!;
    found[block[1]!] = variables;
  }
  return found;
}

describe("built-in themes", () => {
  const themes = palettes();
  test("both palettes are read", () => {
    expect(Object.keys(themes).sort()).toEqual(["t_dark", "t_light"]);
  });
  for (const theme of ["t_dark", "t_light"]) {
    test.each(TEXT_PAIRS)(`${theme}: %s`, (_label, text, background, minimum) => {
      const colors = themes[theme]!;
      expect(colors[text], `--${text}`).toBeDefined();
      expect(colors[background], `--${background}`).toBeDefined();
      expect(contrastRatio(colors[text]!, colors[background]!)).toBeGreaterThanOrEqual(minimum);
    });
  }
});

describe("an add-on theme that passes the checks", () => {
  const variables = Object.fromEntries(
    themeVariables({ background: "#111111", surface: "#1e1e1e", text: "#eeeeee", mutedText: "#999999", border: "#333333", accent: "#5b8cff" }),
  );
  test.each(TEXT_PAIRS)("%s", (_label, text, background, minimum) => {
    expect(contrastRatio(variables[text]!, variables[background]!)).toBeGreaterThanOrEqual(minimum);
  });
});
