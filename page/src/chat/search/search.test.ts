import { describe, expect, test } from "vitest";
import { renderMentions } from "./mentions";
import { acceptSuggestion, suggestionsFor, tokenAtCaret } from "./searchHints";
import { applyAnswer, highlightParts, IDLE_SEARCH, searchPath, snippet } from "./searchResults";

const KEY = "A".repeat(43);
const members = [
  { publicKey: "k".repeat(43), username: "bob", nickname: "Bobby Tables" },
  { publicKey: "m".repeat(43), username: "amy", nickname: null },
  { publicKey: "n".repeat(43), username: "amy", nickname: null },
];
const channels = [
  { name: "general", type: "text" as const },
  { name: "voice chat", type: "voice" as const },
  { name: "gaming", type: "text" as const },
];

describe("renderMentions", () => {
  test.each([
    ["a member's nickname", `hi @${"k".repeat(43)}!`, "hi @Bobby Tables!"],
    ["a member's user name", `@${"m".repeat(43)}`, "@amy"],
    ["someone who is not a member", `@${KEY} there`, "@AAAAAAAA there"],
    ["too short to be a key", "@short", "@short"],
    ["inside a word", `mail@${KEY}`, `mail@${KEY}`],
    ["followed by a letter it is still one key", `@${KEY}b`, "@AAAAAAAA"],
  ])("%s", (_name, text, shown) => {
    expect(renderMentions(text, members)).toBe(shown);
  });
});

describe("search answers", () => {
  const hit = (id: number) => ({ id, channelId: "7", content: `hit ${id}` });

  test.each([
    ["404 is unsupported and empties the list", 404, {}, "unsupported", 0],
    ["429 is limited and keeps the list", 429, {}, "limited", 1],
    ["a failure keeps the list", 500, { results: [] }, "error", 1],
    ["an answer without results is an error", 200, { nope: 1 }, "error", 1],
  ])("%s", (_name, status, body, expected, kept) => {
    const before = { ...IDLE_SEARCH, status: "done" as const, results: applyAnswer(IDLE_SEARCH, 200, { results: [hit(1)] }, false).results };
    const after = applyAnswer(before, status, body, false);
    expect(after.status).toBe(expected);
    expect(after.results).toHaveLength(kept);
  });

  test("malformed hits are dropped; defaults fill the rest", () => {
    const state = applyAnswer(IDLE_SEARCH, 200, { results: [hit(1), { id: "2", channelId: "7", content: "x" }, { id: 3, content: "x" }], hasMore: "yes", nextCursor: "5" }, false);
    expect(state.results).toEqual([
      { id: 1, channelId: "7", channelName: "", senderId: "", senderName: "", content: "hit 1", type: "text", timestamp: "", editedAt: null, replyToId: null },
    ]);
    expect([state.hasMore, state.nextCursor]).toEqual([false, null]);
  });

  test("a load-more repeating a listed id adds it once", () => {
    const first = applyAnswer(IDLE_SEARCH, 200, { results: [hit(1), hit(2)], hasMore: true, nextCursor: 2 }, false);
    const more = applyAnswer(first, 200, { results: [hit(2), hit(3)], hasMore: false }, true);
    expect(more.results.map((r) => r.id)).toEqual([1, 2, 3]);
  });

  test("warnings keep those with a message", () => {
    const state = applyAnswer(IDLE_SEARCH, 200, { results: [], warnings: [{ filter: "from:zed", message: "No one called zed" }, { filter: "x" }], highlight: ["a", 3] }, false);
    expect(state.warnings).toEqual([{ filter: "from:zed", message: "No one called zed" }]);
    expect(state.highlight).toEqual(["a"]);
  });

  test("the request carries the encoded query, the time zone and the cursor", () => {
    expect(searchPath("from:bob hi&bye", null, 120)).toBe("/search?q=from%3Abob%20hi%26bye&tz=120&limit=25");
    expect(searchPath("x", 41, -300)).toBe("/search?q=x&tz=-300&limit=25&before=41");
  });
});

describe("snippets", () => {
  const long = Array.from({ length: 300 }, (_, i) => String.fromCharCode(97 + (i % 26))).join("");

  test("a 300-character hit whose term starts at 200 shows 140 to 299 after an ellipsis", () => {
    const content = long.slice(0, 200) + "ZZZ" + long.slice(203);
    expect(snippet(content, ["zzz"])).toBe("…" + content.slice(140, 300));
  });

  test.each([
    ["short text stays whole", "short", ["x"], "short"],
    ["no term: the first 240 and an ellipsis", long, [], long.slice(0, 240) + "…"],
    ["an early term: the first 240", long, [long.slice(100, 104)], long.slice(0, 240) + "…"],
  ])("%s", (_name, content, terms, shown) => {
    expect(snippet(content, terms)).toBe(shown);
  });

  test("occurrences are marked, longest term first, ignoring case", () => {
    expect(highlightParts("Good morning, good day", ["good", "good morning"])).toEqual([
      { text: "Good morning", mark: true },
      { text: ", ", mark: false },
      { text: "good", mark: true },
      { text: " day", mark: false },
    ]);
  });
});

describe("search suggestions", () => {
  const sources = { members, channels, now: new Date(2026, 4, 17) };

  test("the token at the caret ignores blanks inside quotes", () => {
    expect(tokenAtCaret('hello from:"Bobby Ta', 20)).toEqual({ start: 6, text: 'from:"Bobby Ta' });
    expect(tokenAtCaret("hello ", 6)).toEqual({ start: 6, text: "" });
  });

  test("from: suggests members once each; a name with a blank is quoted", () => {
    const list = suggestionsFor("from:", sources);
    expect(list.map((s) => s.label)).toEqual(["amy", "Bobby Tables"]);
    expect(acceptSuggestion("hi from:", 8, list[1]!)).toEqual({ value: 'hi from:"Bobby Tables" ', caret: 23 });
  });

  test.each([
    ["in:ga", ["#gaming"]],
    ["channels:", ["#gaming", "#general"]],
    ["has:i", ["image", "edited", "file", "gif", "link", "video"]],
    ["when:y", ["year", "yesterday", "today"]],
    ["before:", ["2026-05-17", "2026-05-01", "2026-01-01"]],
    ["after:2026-05", ["2026-05-17", "2026-05-01"]],
    ["from:@am", ["amy"]],
    ["nope:x", []],
  ])("%s → %j", (token, labels) => {
    expect(suggestionsFor(token, sources).map((s) => s.label)).toEqual(labels);
  });

  test("filter names by prefix, with in: for a token beginning in", () => {
    expect(suggestionsFor("", sources).map((s) => s.label)).toEqual(["from:", "contains:", "when:", "before:", "after:", "channels:", "has:"]);
    expect(suggestionsFor("c", sources).map((s) => [s.label, s.hint])).toEqual([
      ["contains:", "an exact phrase"],
      ["channels:", "a channel (or in:)"],
    ]);
    expect(suggestionsFor("in", sources).map((s) => s.label)).toEqual(["in:"]);
  });
});
