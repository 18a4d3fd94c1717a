// The one kind handler: a theme add-on's six colours spread over the UI kit's colour
// variables in one style element.
import { hexChannels } from "./contrast";
import type { Addon, ThemeColors } from "./manifest";
import type { KindHandler } from "./runtime";

export const THEME_STYLE_ID = "lumetta-addon-theme";
const SELECTOR = "html:root.t_dark, html:root.t_light, html .t_dark, html .t_light";

export function mixColors(a: string, b: string, ratio: number): string {
  const ca = hexChannels(a);
  const cb = hexChannels(b);
  return (
    "#" +
    ca
      .map((value, i) => {
        const mixed = Math.min(255, Math.max(0, Math.floor(value + (cb[i] - value) * ratio + 0.5)));
        return mixed.toString(16).padStart(2, "0");
      })
      .join("")
  );
}

// The variables in the order they are written.
export function themeVariables(colors: ThemeColors): [string, string][] {
  const { background: B, surface: S, text: T, mutedText: M, border: R, accent: A } = colors;
  const scale = [
    B,
    S,
    mixColors(S, R, 0.4),
    mixColors(S, R, 0.8),
    R,
    mixColors(R, M, 0.3),
    mixColors(R, M, 0.6),
    mixColors(R, M, 0.85),
    M,
    mixColors(M, T, 0.4),
    mixColors(M, T, 0.7),
    T,
  ];
  return [
    ...scale.map((value, i): [string, string] => [`color${i + 1}`, value]),
    ...scale.map((value, i): [string, string] => [`gray${i + 1}`, value]),
    ["chrome", mixColors(B, "#000000", 0.5)],
    ["background", B],
    ["backgroundHover", S],
    ["backgroundPress", mixColors(B, S, 0.5)],
    ["backgroundFocus", S],
    ["backgroundActive", B],
    ["color", T],
    ["colorHover", T],
    ["colorPress", M],
    ["colorFocus", T],
    ["borderColor", R],
    ["borderColorHover", mixColors(R, T, 0.25)],
    ["borderColorFocus", mixColors(R, A, 0.5)],
    ["borderColorPress", S],
    ["placeholderColor", M],
    ["accentBackground", A],
    ["accentColor", B],
    ["blue8", mixColors(A, B, 0.4)],
    ["blue9", A],
    ["blue10", mixColors(A, T, 0.15)],
    ["blue11", mixColors(A, T, 0.35)],
  ];
}

export function themeStyleText(addon: Addon): string {
  const theme = addon.theme!;
  const lines = themeVariables(theme.colors).map(([name, value]) => `  --${name}: ${value};`);
  return `${SELECTOR} {\n${lines.join("\n")}\n}\n:root { color-scheme: ${theme.base}; }`;
}

export const themeHandler: KindHandler = {
  kind: "theme",
  apply(addon) {
    if (typeof document === "undefined" || !addon.theme) return;
    let element = document.getElementById(THEME_STYLE_ID);
    if (!element) {
      element = document.createElement("style");
      element.id = THEME_STYLE_ID;
      document.head.appendChild(element);
    }
    element.setAttribute("data-addon", addon.id);
    element.textContent = themeStyleText(addon);
  },
  clear() {
    if (typeof document === "undefined") return;
    document.getElementById(THEME_STYLE_ID)?.remove();
  },
};
