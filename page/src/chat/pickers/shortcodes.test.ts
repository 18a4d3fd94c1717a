import { beforeAll, describe, expect, test } from "vitest";
import { emojiCategories, emojiEntries, popularCategory } from "./emojiSet";
import { searchCells, searchStandard } from "./emojiSearch";
import { loadShortcodeNames, lookupShortcode, shortcodeOfName, shortcodeSuggestions, shortcodeTable } from "./shortcodes";

beforeAll(() => loadShortcodeNames());

describe("the emoji data set", () => {
  test("nine categories of the standard with their counts, 1,870 entries", () => {
    expect(emojiCategories().map((c) => [c.id, c.entries.length])).toEqual([
      ["smileys", 166],
      ["people", 363],
      ["nature", 152],
      ["food", 133],
      ["travel", 218],
      ["activities", 85],
      ["objects", 261],
      ["symbols", 223],
      ["flags", 269],
    ]);
    expect(emojiEntries()).toHaveLength(1870);
    expect(emojiEntries()[0]).toEqual({ emoji: "😀", name: "grinning face" });
  });

  test("the popular row takes the data set's entries", () => {
    const popular = popularCategory();
    expect(popular.entries).toHaveLength(24);
    expect(popular.entries[0]).toEqual({ emoji: "👍", name: "thumbs up" });
    expect(popular.entries[2]!.name).toBe("red heart");
  });
});

describe("shortcodes", () => {
  test.each([
    ["lol", "😂"],
    ["red_heart", "❤️"],
    ["flag_mayotte", "🇾🇹"],
    ["LOL", "😂"],
    ["thumbsup", "👍"],
    ["facepalm", "🤦"],
    ["pout", "😡"],
    ["grinning_face", "😀"],
    ["pinata", "🪅"],
  ])("%s → %s", (code, emoji) => {
    expect(lookupShortcode(code)).toBe(emoji);
  });

  test("an unknown shortcode is none", () => {
    expect(lookupShortcode("not_an_emoji_at_all")).toBeUndefined();
  });

  test("base entries come first in table order and win over data-set names", () => {
    const codes = [...shortcodeTable().keys()];
    expect(codes.slice(0, 3)).toEqual(["grinning", "smiley", "smile"]);
    expect(codes[402]).toBe("laugh");
    // "smiling face with sunglasses" is added after the base "sunglasses".
    expect(shortcodeTable().get("smiling_face_with_sunglasses")).toBe("😎");
  });

  test("names are normalised", () => {
    expect(shortcodeOfName("flag: Côte d’Ivoire")).toBe("flag_cote_d_ivoire");
    expect(shortcodeOfName("keycap: *")).toBe("keycap");
  });

  test("suggestions: prefixes in table order, then containing, one per emoji, at most 20", () => {
    const list = shortcodeSuggestions("smi");
    expect(list.slice(0, 2)).toEqual([
      { shortcode: "smiley", emoji: "😃" },
      { shortcode: "smile", emoji: "😄" },
    ]);
    expect(new Set(list.map((s) => s.emoji.replace(/\uFE0F/g, ""))).size).toBe(list.length);
    expect(shortcodeSuggestions("a")).toHaveLength(20);
    const heart = shortcodeSuggestions("heart").map((s) => s.shortcode);
    expect(heart.slice(0, 3)).toEqual(["heart_eyes", "heart_hands", "heart"]);
    expect(heart).not.toContain("red_heart");
  });
});

describe("emoji search", () => {
  test.each([
    ["thumbs up", "👍"],
    ["😀", "😀"],
    ["lol", "😂"],
    ["mayotte", "🇾🇹"],
    ["fire", "🔥"],
    ["heart", "❤️"],
    ["moon", "🌙"],
  ])("%s finds %s first", (query, emoji) => {
    expect(searchStandard(query)[0]!.emoji).toBe(emoji);
  });

  test("every word must start a word of the entry", () => {
    expect(searchStandard("grin fa").map((e) => e.emoji)).toContain("😀");
    expect(searchStandard("zzzqqq")).toEqual([]);
  });

  test("custom emoji come first as :name: cells", () => {
    const cells = searchCells("party", [{ id: "9", name: "partyparrot", url: "/emoji/9.gif" }], "https://s.example");
    expect(cells[0]).toEqual({ key: "custom:9", token: ":partyparrot:", name: ":partyparrot:", imageUrl: "https://s.example/emoji/9.gif" });
    expect(cells.some((c) => c.emoji === "🥳")).toBe(true);
  });
});
