import { describe, expect, test } from "vitest";
import { isEmojiOnly } from "./emojiOnly";
import { tokenize } from "./tokenize";

const known = (name: string) => name === "party_parrot";

describe("isEmojiOnly", () => {
  test.each([
    ["😀", true],
    ["😀 🎉\n🔥", true],
    ["👍🏽", true],
    ["❤️", true],
    ["👩‍👩‍👧‍👦", true],
    ["🇩🇪🇫🇷", true],
    ["1️⃣", true],
    [":party_parrot: 🎉", true],
    [":unknown:", false],
    ["😀 hi", false],
    ["🇩", false],
    ["   ", false],
    ["`😀`", false],
    ["123", false],
  ])("%s → %s", (input, expected) => {
    expect(isEmojiOnly(tokenize(input), known)).toBe(expected);
  });
});
