// The application font chosen in the store, with the flag-emoji face in front of it.
import { FLAG_FONT_FAMILY, installFlagEmojiFont } from "../flagFont";

export const FONT_OPTIONS = [
  { key: "inter", label: "Inter", stack: '"Inter", system-ui, sans-serif' },
  { key: "outfit", label: "Outfit", stack: '"Outfit", system-ui, sans-serif' },
  { key: "poppins", label: "Poppins", stack: '"Poppins", system-ui, sans-serif' },
  { key: "quicksand", label: "Quicksand", stack: '"Quicksand", system-ui, sans-serif' },
] as const;

export type FontKey = (typeof FONT_OPTIONS)[number]["key"];

export const FONT_STYLE_ID = "app-font-override";

/** The colour emoji face (Debian's fonts-noto-color-emoji). It follows the chosen font, so
 *  digits and "#" keep that font's glyphs, and comes before the generic families, whose own
 *  fallback would otherwise draw emoji as empty boxes or in black and white. */
export const EMOJI_FONT_FAMILY = "Noto Color Emoji";

export function withEmojiFace(stack: string): string {
  const [named, ...generic] = stack.split(", ");
  return [named, `"${EMOJI_FONT_FAMILY}"`, ...generic].join(", ");
}

export function fontFamilyFor(fontKey: string | null | undefined): string {
  const option = FONT_OPTIONS.find((candidate) => candidate.key === fontKey) ?? FONT_OPTIONS[0];
  return `"${FLAG_FONT_FAMILY}", ${withEmojiFace(option.stack)}`;
}

export function applyFontStyle(fontKey: string | null | undefined) {
  if (typeof document === "undefined") return;
  installFlagEmojiFont();
  const family = fontFamilyFor(fontKey);
  let element = document.getElementById(FONT_STYLE_ID);
  if (!element) {
    element = document.createElement("style");
    element.id = FONT_STYLE_ID;
    document.head.appendChild(element);
  }
  element.textContent =
    `.font_body, .font_heading { --f-family: ${family} !important; }\n` +
    `body { font-family: var(--f-family, ${family}); }`;
}
