import { describe, expect, test } from "vitest";
import { bannerAddress, cardPosition, memberSince } from "./cardPlacement";

const anchorAt = (left: number, top: number, width = 40, height = 40) => ({ left, top, right: left + width, bottom: top + height });

describe("cardPosition", () => {
  test.each([
    ["room on the right: 8 px right of the anchor", anchorAt(100, 100), null, { left: 148, top: 100 }],
    ["200 px from the right edge: to the left", anchorAt(1000 - 200 - 40, 100), null, { left: 760 - 8 - 280, top: 100 }],
    ["near the bottom, unmeasured: 380 high", anchorAt(100, 700), null, { left: 148, top: 800 - 8 - 380 }],
    ["near the bottom, measured", anchorAt(100, 700), 200, { left: 148, top: 592 }],
    ["never above 8 px", anchorAt(100, 2), 900, { left: 148, top: 8 }],
    ["kept 8 px inside on the left", anchorAt(20, 10, 900), 100, { left: 8, top: 10 }],
  ])("%s", (_name, anchor, height, expected) => {
    expect(cardPosition(anchor, height, 1000, 800)).toEqual(expected);
  });
});

describe("card texts", () => {
  test("join date as year, long month and day; nothing when unknown", () => {
    expect(memberSince("2024-03-05T12:00:00Z", "en-US")).toBe("March 5, 2024");
    expect(memberSince(undefined)).toBeNull();
    expect(memberSince("not a date")).toBeNull();
  });

  test("a still banner where motion is unwelcome", () => {
    expect(bannerAddress("/b.gif", true)).toBe("/b.gif?still=1");
    expect(bannerAddress("/b.gif?v=2", true)).toBe("/b.gif?v=2&still=1");
    expect(bannerAddress("/b.gif", false)).toBe("/b.gif");
  });
});
