import { afterEach, describe, expect, it, vi } from "vitest";
import { FLAG_FONT_FAMILY, installFlagEmojiFont } from "./flagFont";

// A canvas that answers one pixel per glyph and fill: `colour` glyphs draw their own
// colour whatever the fill; others draw in the fill colour.
function fakeCanvas(colourGlyphs: string[]) {
  let last = { text: "", fill: "#000" };
  const context = {
    textBaseline: "",
    font: "",
    fillStyle: "#000",
    scale: vi.fn(),
    clearRect: vi.fn(),
    fillText(text: string) {
      last = { text, fill: context.fillStyle };
    },
    getImageData() {
      if (colourGlyphs.includes(last.text)) return { data: [250, 200, 0, 255] };
      return { data: last.fill === "#fff" ? [255, 255, 255, 255] : [0, 0, 0, 255] };
    },
  };
  return vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(context as never);
}

afterEach(() => document.getElementById("flag-emoji-font")?.remove());

describe("installFlagEmojiFont", () => {
  it("installs the face once when colour emoji work but flags do not", () => {
    const getContext = fakeCanvas(["\u{1F60A}"]);
    expect(installFlagEmojiFont()).toBe(true);
    expect(installFlagEmojiFont()).toBe(true);
    expect(document.querySelectorAll("#flag-emoji-font")).toHaveLength(1);
    expect(getContext).toHaveBeenCalledTimes(1);
    const css = document.getElementById("flag-emoji-font")!.textContent!;
    expect(css).toContain(`font-family: "${FLAG_FONT_FAMILY}"`);
    expect(css).toContain('url("/fonts/TwemojiCountryFlags.woff2")');
    expect(css).toContain(
      "unicode-range: U+1F1E6-1F1FF, U+1F3F4, U+E0062-E0063, U+E0065, U+E0067, U+E006C, U+E006E, U+E0073-E0074, U+E0077, U+E007F",
    );
    expect(css).toContain("font-display: swap");
  });

  it.each([
    ["flags draw fine", ["\u{1F60A}", "\u{1F1E8}\u{1F1ED}"]],
    ["no colour emoji at all", []],
  ])("installs nothing when %s", (_case, glyphs) => {
    fakeCanvas(glyphs);
    expect(installFlagEmojiFont()).toBe(false);
    expect(document.getElementById("flag-emoji-font")).toBeNull();
  });

  it("answers false without a 2-D context or when the probe throws", () => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    expect(installFlagEmojiFont()).toBe(false);
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(() => {
      throw new Error("blocked");
    });
    expect(installFlagEmojiFont()).toBe(false);
  });
});
