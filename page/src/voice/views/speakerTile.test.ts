import { describe, expect, it } from "vitest";
import { cornerAt, pickSpeaker, readCorner } from "./speakerTile";

describe("floating speaker", () => {
  it.each([
    ["keeps the current speaker while speaking", "bo", ["ann", "bo"], "bo"],
    ["takes the first other speaker", "cy", ["me", "ann", "bo"], "ann"],
    ["falls back to the user", null, ["me"], "me"],
    ["nobody", "ann", [], null],
  ])("%s", (_name, current, speaking, expected) => {
    expect(pickSpeaker(current, new Set(speaking), ["me", "ann", "bo", "cy"], "me")).toBe(expected);
  });

  it.each([
    [100, 100, "tl"],
    [900, 100, "tr"],
    [100, 500, "bl"],
    [900, 400, "br"],
  ] as const)("a centre at %d, %d drops into %s", (x, y, corner) => {
    expect(cornerAt(x, y, 1000, 872)).toBe(corner);
  });

  it.each([
    ['{"corner":"tl","floated":[]}', "tl"],
    ['{"corner":"middle"}', "br"],
    ["oops", "br"],
    [null, "br"],
  ])("stored %s reads %s", (text, corner) => {
    expect(readCorner(text)).toBe(corner);
  });
});
