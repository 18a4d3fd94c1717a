// Flag emoji: some systems draw colour emoji but no flags (regional indicators come out
// as letters). Then the page ships its own flag face.

export const FLAG_FONT_FAMILY = "Twemoji Country Flags";
export const FLAG_FONT_STYLE_ID = "flag-emoji-font";
export const FLAG_FONT_URL = "/fonts/TwemojiCountryFlags.woff2";

const FLAG_UNICODE_RANGE =
  "U+1F1E6-1F1FF, U+1F3F4, U+E0062-E0063, U+E0065, U+E0067, U+E006C, U+E006E, U+E0073-E0074, U+E0077, U+E007F";

const PROBE_FONT =
  '100px "Twemoji Mozilla", "Apple Color Emoji", "Segoe UI Emoji", "Segoe UI Symbol", "Noto Color Emoji", "EmojiOne Color", "Android Emoji", sans-serif';

export function flagFontFaceCss(): string {
  return (
    `@font-face { font-family: "${FLAG_FONT_FAMILY}"; src: url("${FLAG_FONT_URL}") format("woff2"); ` +
    `unicode-range: ${FLAG_UNICODE_RANGE}; font-display: swap; }`
  );
}

// A glyph is drawn in colour when white and black fills give the same, non-black pixel.
function drawsInColour(context: CanvasRenderingContext2D, text: string): boolean {
  const pixel = (fill: string) => {
    context.clearRect(0, 0, 100, 100);
    context.fillStyle = fill;
    context.fillText(text, 0, 0);
    return context.getImageData(0, 0, 1, 1).data;
  };
  const white = pixel("#fff");
  const black = pixel("#000");
  const same = white[0] === black[0] && white[1] === black[1] && white[2] === black[2] && white[3] === black[3];
  return same && (white[0] !== 0 || white[1] !== 0 || white[2] !== 0);
}

function systemLacksFlags(doc: Document): boolean {
  const canvas = doc.createElement("canvas");
  canvas.width = 1;
  canvas.height = 1;
  const context = canvas.getContext("2d", { willReadFrequently: true });
  if (!context) return false;
  context.textBaseline = "top";
  context.font = PROBE_FONT;
  context.scale(0.01, 0.01);
  return drawsInColour(context, "\u{1F60A}") && !drawsInColour(context, "\u{1F1E8}\u{1F1ED}");
}

export function installFlagEmojiFont(): boolean {
  if (typeof document === "undefined") return false;
  if (document.getElementById(FLAG_FONT_STYLE_ID)) return true;
  try {
    if (!systemLacksFlags(document)) return false;
    const style = document.createElement("style");
    style.id = FLAG_FONT_STYLE_ID;
    style.textContent = flagFontFaceCss();
    document.head.appendChild(style);
    return true;
  } catch {
    return false;
  }
}
