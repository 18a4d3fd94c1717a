import { describe, expect, it } from "vitest";
import type { Member, Role } from "../../core/store/appStore";
import { guardEcho, NO_RECENT_SENDS, rememberSend } from "./echoGuard";
import { emojiCandidates, suggestFromTable, withoutEmojiTokenBefore } from "./emojiCompletion";
import { canSend, remainingCount } from "./limits";
import { convertMentions, mentionCandidates, withoutMentionBefore, type ComposerBot } from "./mentions";
import { completionQuery, replaceTail } from "./queries";

describe("length limit", () => {
  it.each([
    [0, null],
    [823, null],
    [824, 200],
    [1_000, 24],
    [1_024, 0],
    [1_030, -6],
  ])("%i characters leave %s shown", (length, shown) => {
    expect(remainingCount("x".repeat(length))).toBe(shown);
  });

  it.each([
    ["", 0, false],
    ["   ", 0, false],
    ["   ", 1, true],
    ["hi", 0, true],
    ["x".repeat(1_024), 0, true],
    ["x".repeat(1_025), 0, false],
    ["x".repeat(1_025), 2, false],
  ])("text %j with %i attachments can be sent: %s", (text, count, sendable) => {
    expect(canSend(text, count)).toBe(sendable);
  });
});

describe("echo guard", () => {
  const sentAt = 10_000;
  const memory = rememberSend(NO_RECENT_SENDS, "hello", sentAt);

  it.each([
    ["the sent text and a line break", "hello\nworld", 1_500, "world"],
    ["the sent text and more", "helloX", 400, "X"],
    ["after 1.5 s", "hello\nworld", 1_501, "hello\nworld"],
    ["a single character", "h", 100, "h"],
    ["a text that does not start with it", "world hello", 100, "world hello"],
  ])("strips %s", (_case, next, after, kept) => {
    expect(guardEcho(memory, next, sentAt + after).text).toBe(kept);
  });

  it("takes the longest remembered text and keeps only it", () => {
    let m = rememberSend(NO_RECENT_SENDS, "ab", 1);
    m = rememberSend(m, "cd", 2);
    expect(m.texts).toEqual(["cd", "abcd"]);
    const result = guardEcho(m, "abcd\nnext", 100);
    expect(result.text).toBe("next");
    expect(result.memory).toEqual({ texts: ["abcd"], at: 2 });
  });

  it("forgets everything on any other change", () => {
    expect(guardEcho(memory, "other", sentAt + 10).memory).toEqual(NO_RECENT_SENDS);
  });
});

describe("completion queries", () => {
  it.each([
    ["hi @", { kind: "mention", query: "" }],
    ["@an", { kind: "mention", query: "an" }],
    ["@Ann Lee", { kind: "mention", query: "Ann Lee" }],
    ["@Ann ", { kind: "mention", query: "Ann " }],
    ["@Zoë_2", { kind: "mention", query: "Zoë_2" }],
    ["@Ann  Lee", null],
    ["@Ann.", null],
    ["hello :smi", { kind: "emoji", query: "smi" }],
    ["hello :Smi", null],
    ["hello :", null],
    ["no trigger", null],
  ])("%j asks for %j", (text, query) => {
    expect(completionQuery(text)).toEqual(query);
  });

  it("replaces the trigger and query at the end", () => {
    expect(replaceTail("hey @an", "@", "an", "Ann Lee")).toBe("hey @Ann Lee ");
    expect(replaceTail("ok :thu", ":", "thu", "thumbsup:")).toBe("ok :thumbsup: ");
  });
});

describe("mention candidates", () => {
  const roles: Role[] = [
    { id: "r1", name: "Everyone Fans", color: "#f00" },
    { id: "r2", name: "mods", color: "#0f0" },
  ];
  const members: Member[] = [
    { publicKey: "K".repeat(43), username: "evelyn", nickname: "Evie" },
    { publicKey: "L".repeat(43), username: "everett" },
    { publicKey: "M".repeat(43), username: "bob", nickname: "Bobby" },
  ];
  const bots: ComposerBot[] = [
    { id: "b2", name: "EveBot", enabled: true, grants: [{ channelId: "c1", level: "read" }] },
    { id: "b1", name: "Alert eve", enabled: true, grants: [{ channelId: "c1", level: "addressed" }] },
    { id: "b3", name: "Eve off", enabled: false, grants: [{ channelId: "c1", level: "write" }] },
    { id: "b4", name: "Eve elsewhere", enabled: true, grants: [{ channelId: "c2", level: "write" }] },
  ];
  const labels = (query: string) => mentionCandidates(query, { roles, members, bots, channelId: "c1" }).map((c) => `${c.kind}:${c.label}`);

  it("offers everyone first, then roles, members and bots by name", () => {
    expect(labels("EVE")).toEqual(["everyone:everyone", "role:Everyone Fans", "member:Evie", "member:everett", "bot:Alert eve", "bot:EveBot"]);
  });

  it("matches a member by nickname or user name and shows the user name beside a nickname", () => {
    const [bobby] = mentionCandidates("bob", { roles, members, bots, channelId: "c1" });
    expect(bobby).toMatchObject({ kind: "member", label: "Bobby", value: "M".repeat(43), detail: "bob" });
    expect(labels("bobb")).toEqual(["member:Bobby"]);
  });

  it("offers everyone only for a query it starts with", () => {
    expect(labels("one")).not.toContain("everyone:everyone");
    expect(labels("")[0]).toBe("everyone:everyone");
  });
});

describe("mention map", () => {
  const key = "A".repeat(43);
  it.each([
    ["hi @Ann", [["Ann", key]], `hi @${key}`],
    ["@Ann, @Ann!", [["Ann", key]], `@${key}, @${key}!`],
    ["@Annie", [["Ann", key]], "@Annie"],
    ["@Ann Lee and @Ann", [["Ann", "k1"], ["Ann Lee", "k2"]], "@k2 and @k1"],
    ["@mods (a.b)", [["mods (a.b)", "mods (a.b)"]], "@mods (a.b)"],
    ["@everyone", [["everyone", "everyone"]], "@everyone"],
    ["no mentions", [], "no mentions"],
  ])("%j is sent as %j", (text, entries, sent) => {
    expect(convertMentions(text, new Map(entries as [string, string][]))).toBe(sent);
  });

  it("does not convert again inside a value it just wrote", () => {
    expect(convertMentions("@Ann", new Map([["Ann", "Ab-x"], ["Ab", "zzz"]]))).toBe("@Ab-x");
  });

  it("deletes a whole recorded mention before the caret", () => {
    const map = new Map([["Ann Lee", key], ["Ann", key]]);
    expect(withoutMentionBefore("hey @Ann Lee", map)).toBe("hey ");
    expect(withoutMentionBefore("hey @Ann", map)).toBe("hey ");
    expect(withoutMentionBefore("hey @Ann ", map)).toBeNull();
    expect(withoutMentionBefore("hey Ann", map)).toBeNull();
  });
});

describe("emoji completion", () => {
  const table = { smile: "😄", smiley: "😃", grinning_smile: "😄", sunglasses: "😎", heart: "❤️", heart_red: "❤" };
  const suggest = suggestFromTable(table);

  it("suggests short names starting with the query, then containing it, one per emoji", () => {
    expect(suggest("smi").map((s) => s.shortcode)).toEqual(["smile", "smiley"]);
    expect(suggest("heart").map((s) => s.shortcode)).toEqual(["heart"]);
    expect(suggest("s").map((s) => s.shortcode)).toEqual(["smile", "smiley", "sunglasses"]);
  });

  it("puts the server's emoji first, those starting with the query before the others, and stops at 20", () => {
    const custom = [
      { id: "1", name: "party_smile", url: "/e/1.png" },
      { id: "2", name: "smile_cat", url: "/e/2.png" },
    ];
    expect(emojiCandidates("smi", custom, suggest).map((c) => `${c.kind}:${c.name}`)).toEqual([
      "custom:smile_cat",
      "custom:party_smile",
      "standard:smile",
      "standard:smiley",
    ]);
    const many = Array.from({ length: 25 }, (_, i) => ({ id: String(i), name: `x${i}`, url: "" }));
    expect(emojiCandidates("x", many, suggest)).toHaveLength(20);
  });

  it("deletes a whole emoji token before the caret", () => {
    expect(withoutEmojiTokenBefore("nice :thumbsup:")).toBe("nice ");
    expect(withoutEmojiTokenBefore("nice :thumbsup")).toBeNull();
    expect(withoutEmojiTokenBefore(`:${"a".repeat(33)}:`)).toBeNull();
  });
});
