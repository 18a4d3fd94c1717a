import { describe, expect, test } from "vitest";
import { checkBotForm, classifyChange, grantsToSend, reviewAccess, type ChannelChoice } from "./botRules";
import { sampleBotCall } from "./BotTokenPanel";

const c = (level: ChannelChoice["level"], includeEarlierHistory = false): ChannelChoice => ({ level, includeEarlierHistory });

describe("form checks", () => {
  test.each([
    ["a", "Use 2–32 letters, numbers or underscores — it is what people type after @."],
    ["my-bot", "Use 2–32 letters, numbers or underscores — it is what people type after @."],
    ["x".repeat(33), "Use 2–32 letters, numbers or underscores — it is what people type after @."],
    [" Scout_2 ", undefined],
  ])("name %j", (name, error) => expect(checkBotForm({ name, purpose: "p", description: "" }).name).toBe(error));

  test.each([
    ["   ", "Say what this bot does with messages. Members see it on the bot’s card."],
    ["y".repeat(281), "At most 280 characters."],
    ["fine", undefined],
  ])("purpose %#", (purpose, error) => expect(checkBotForm({ name: "ok", purpose, description: "" }).purpose).toBe(error));

  test("a long description is refused", () => {
    expect(checkBotForm({ name: "ok", purpose: "p", description: "z".repeat(281) }).description).toBe("At most 280 characters.");
  });
});

describe("access changes", () => {
  test.each([
    [c("none"), c("addressed"), "added"],
    [c("addressed"), c("read"), "widened"],
    [c("write"), c("none"), "removed"],
    [c("write"), c("read"), "narrowed"],
    [c("read"), c("read", true), "history"],
    [c("read", true), c("read", true), null],
    [c("none"), c("none", true), null],
  ] as const)("%j to %j is %s", (saved, next, kind) => expect(classifyChange(saved, next)).toBe(kind));

  const review = (saved: Record<string, ChannelChoice>, next: Record<string, ChannelChoice>) =>
    reviewAccess(Object.keys(next), (id) => saved[id] ?? c("none"), (id) => next[id]);

  test("raising to read asks; lowering from write to read does not", () => {
    expect(review({ a: c("addressed") }, { a: c("read") })).toEqual({ newlyReading: ["a"], newlyPosting: [], newlyHistory: [], needsConfirmation: true });
    expect(review({ a: c("write") }, { a: c("read") }).needsConfirmation).toBe(false);
    expect(review({}, { a: c("addressed", true) }).needsConfirmation).toBe(false);
  });

  test("earlier history on an existing read grant asks again; read to write names the posting", () => {
    expect(review({ a: c("read") }, { a: c("read", true) })).toEqual({ newlyReading: [], newlyPosting: [], newlyHistory: ["a"], needsConfirmation: true });
    expect(review({ a: c("read") }, { a: c("write") })).toEqual({ newlyReading: [], newlyPosting: ["a"], newlyHistory: [], needsConfirmation: true });
  });

  test("only channels with some access are sent, with the sent key name", () => {
    expect(grantsToSend({ a: c("none", true), b: c("write", true) })).toEqual([{ channelId: "b", level: "write", includeEarlierHistory: true }]);
  });

  test("grants on channels the editor cannot see go back unchanged; a seen channel set to none is dropped", () => {
    const saved = [
      { channelId: "a", level: "read" as const, includesEarlierHistory: false, grantedAt: null },
      { channelId: "hidden", level: "write" as const, includesEarlierHistory: true, grantedAt: "2026-03-03T10:00:00Z" },
    ];
    expect(grantsToSend({ a: c("none"), b: c("addressed") }, saved)).toEqual([
      { channelId: "b", level: "addressed", includeEarlierHistory: false },
      { channelId: "hidden", level: "write", includeEarlierHistory: true },
    ]);
  });

  test("the sample call uses the first channel or a stand-in", () => {
    expect(sampleBotCall("http://s.example//", "lmbot_x", null)).toContain('"http://s.example/bot/v1/channels/<channel id>/messages"');
    expect(sampleBotCall("http://s.example", "lmbot_x", "c1")).toContain('-H "Authorization: Bearer lmbot_x"');
  });
});
