import { afterEach, describe, expect, it } from "vitest";
import { validateAddon, type Addon } from "./manifest";
import { themeManifest } from "./testFixtures";
import { mixColors, themeHandler, themeVariables } from "./themeHandler";

const colors = {
  background: "#101010",
  surface: "#202020",
  text: "#f0f0f0",
  mutedText: "#a0a0a0",
  border: "#404040",
  accent: "#3366ff",
};

function addon(): Addon {
  const result = validateAddon(themeManifest({ theme: { base: "dark", colors } }));
  if (!result.ok) throw new Error(result.errors.join("; "));
  return result.addon;
}

afterEach(() => themeHandler.clear());

describe("mixColors", () => {
  it.each([
    ["#000000", "#ffffff", 0.5, "#808080"], // 127.5 rounds half up
    ["#000000", "#ffffff", 0, "#000000"],
    ["#000000", "#ffffff", 1, "#ffffff"],
    ["#102030", "#000000", 0.5, "#081018"],
    ["#ff0000", "#00ff00", 0.25, "#bf4000"],
  ])("mix(%s, %s, %s) = %s", (a, b, ratio, expected) => {
    expect(mixColors(a, b, ratio)).toBe(expected);
  });
});

describe("themeHandler", () => {
  it("writes every variable in order with its mixed value", () => {
    const variables = themeVariables(colors);
    const names = variables.map(([name]) => name);
    expect(names).toEqual([
      ...Array.from({ length: 12 }, (_, i) => `color${i + 1}`),
      ...Array.from({ length: 12 }, (_, i) => `gray${i + 1}`),
      "chrome",
      "background",
      "backgroundHover",
      "backgroundPress",
      "backgroundFocus",
      "backgroundActive",
      "color",
      "colorHover",
      "colorPress",
      "colorFocus",
      "borderColor",
      "borderColorHover",
      "borderColorFocus",
      "borderColorPress",
      "placeholderColor",
      "accentBackground",
      "accentColor",
      "blue8",
      "blue9",
      "blue10",
      "blue11",
    ]);
    const values = Object.fromEntries(variables);
    expect(values).toMatchObject({
      color1: "#101010",
      color2: "#202020",
      color3: mixColors("#202020", "#404040", 0.4),
      color4: mixColors("#202020", "#404040", 0.8),
      color5: "#404040",
      color6: mixColors("#404040", "#a0a0a0", 0.3),
      color7: mixColors("#404040", "#a0a0a0", 0.6),
      color8: mixColors("#404040", "#a0a0a0", 0.85),
      color9: "#a0a0a0",
      color10: mixColors("#a0a0a0", "#f0f0f0", 0.4),
      color11: mixColors("#a0a0a0", "#f0f0f0", 0.7),
      color12: "#f0f0f0",
      chrome: "#080808",
      background: "#101010",
      backgroundActive: "#101010",
      backgroundHover: "#202020",
      backgroundFocus: "#202020",
      backgroundPress: "#181818",
      color: "#f0f0f0",
      colorHover: "#f0f0f0",
      colorFocus: "#f0f0f0",
      colorPress: "#a0a0a0",
      borderColor: "#404040",
      borderColorHover: mixColors("#404040", "#f0f0f0", 0.25),
      borderColorFocus: mixColors("#404040", "#3366ff", 0.5),
      borderColorPress: "#202020",
      placeholderColor: "#a0a0a0",
      accentBackground: "#3366ff",
      accentColor: "#101010",
      blue8: mixColors("#3366ff", "#101010", 0.4),
      blue9: "#3366ff",
      blue10: mixColors("#3366ff", "#f0f0f0", 0.15),
      blue11: mixColors("#3366ff", "#f0f0f0", 0.35),
    });
    for (let i = 1; i <= 12; i++) expect(values[`gray${i}`]).toBe(values[`color${i}`]);
    expect(values.color3).toBe("#2d2d2d");
  });

  it("keeps one style element, marked with the add-on, and removes it on clear", () => {
    themeHandler.apply(addon());
    themeHandler.apply(addon());
    const elements = document.head.querySelectorAll("#lumetta-addon-theme");
    expect(elements).toHaveLength(1);
    const style = elements[0] as HTMLStyleElement;
    expect(style.getAttribute("data-addon")).toBe("acme.midnight");
    const lines = style.textContent!.split("\n");
    expect(lines[0]).toBe("html:root.t_dark, html:root.t_light, html .t_dark, html .t_light {");
    expect(lines[1]).toBe("  --color1: #101010;");
    expect(lines.at(-2)).toBe("}");
    expect(lines.at(-1)).toBe(":root { color-scheme: dark; }");
    expect(lines.filter((line) => line.startsWith("  --"))).toHaveLength(themeVariables(colors).length);
    themeHandler.clear();
    expect(document.getElementById("lumetta-addon-theme")).toBeNull();
  });

  it("does nothing for an add-on without a theme", () => {
    themeHandler.apply({ ...addon(), theme: undefined });
    expect(document.getElementById("lumetta-addon-theme")).toBeNull();
  });
});
