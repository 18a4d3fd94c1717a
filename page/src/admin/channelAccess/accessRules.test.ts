import { describe, expect, test } from "vitest";
import { accessChangeWarning, accessLevelLabel, channelVerb, nextLevel, toChannelAccess, upsertAccessEntry, withVisibility, type ChannelAccessDraft } from "./accessRules";
import { buildArrangement, insertionIndex, moveChannel, moveGroup } from "./arrangement";

describe("wording", () => {
  test.each([
    ["voice", "full", "Can join"],
    ["voice", "view", "Can see who is in the call"],
    ["canvas", "full", "Can edit"],
    ["canvas", "react", "Can look"],
    ["watch", "full", "Can control"],
    ["watch", "view", "Can watch"],
    ["embed", "full", "Can see it"],
    ["text", "full", "Can post"],
    ["text", "react", "Can read and react"],
    ["text", "view", "Can read"],
    ["future", "view", "Can read"],
  ] as const)("%s %s reads %s", (type, level, text) => expect(accessLevelLabel(type, level)).toBe(text));

  test.each([
    ["text", "post"],
    ["canvas", "edit"],
    ["watch", "control it"],
    ["embed", "see it"],
    ["voice", "join"],
  ])("the verb of %s is %s", (type, verb) => expect(channelVerb(type)).toBe(verb));

  test.each([
    ["text", "view", "react"],
    ["text", "react", "full"],
    ["text", "full", "view"],
    ["voice", "view", "full"],
    ["voice", "full", "view"],
  ] as const)("a %s entry at %s steps to %s", (type, level, next) => expect(nextLevel(type, level)).toBe(next));
});

const draft = (visibility: "public" | "private", ids: string[], defaultAccess: "full" | "react" | "view" = "full"): ChannelAccessDraft => ({
  visibility,
  defaultAccess,
  entries: ids.map((id) => ({ subjectType: "member", subjectId: id, level: "full" })),
});

describe("drafts", () => {
  test("upsert replaces a subject's entry and appends it", () => {
    const entries = draft("public", ["a", "b"]).entries;
    expect(upsertAccessEntry(entries, "member", "a", "view")).toEqual([
      { subjectType: "member", subjectId: "b", level: "full" },
      { subjectType: "member", subjectId: "a", level: "view" },
    ]);
    expect(upsertAccessEntry(entries, "role", "a", "view")).toHaveLength(3);
  });

  test("visibility resets the default", () => {
    expect(withVisibility(draft("public", [], "react"), "private").defaultAccess).toBe("view");
    expect(withVisibility(draft("private", [], "view"), "public").defaultAccess).toBe("full");
  });

  test.each([
    [draft("public", []), draft("private", []), "Everyone who is not listed (or in a listed role) will lose access to #news immediately, and its history disappears from their devices. What they already read stays with them."],
    [draft("private", []), draft("public", []), "Everyone on this server will be able to read #news, including everything already said in it."],
    [draft("public", ["a", "b"], "view"), draft("public", ["b"], "view"), "1 person or role will no longer be able to post in #news."],
    [draft("private", ["a", "b", "c"]), draft("private", ["c"]), "2 people or roles will lose access to #news immediately, and its history disappears from their devices. What they already read stays with them."],
    [draft("public", ["a"]), { ...draft("public", ["a"]), entries: [{ subjectType: "member", subjectId: "a", level: "view" }] }, null],
  ] as const)("warning %#", (loaded, edited, text) => expect(accessChangeWarning(loaded, edited as ChannelAccessDraft, "news")).toBe(text));

  test("a server answer is read defensively", () => {
    expect(toChannelAccess(null)).toBeNull();
    expect(toChannelAccess({ visibility: "private", entries: [{ subjectType: "x" }, { subjectType: "role", subjectId: "r", level: "odd" }] })).toEqual({
      visibility: "private",
      defaultAccess: "view",
      createdBy: null,
      entries: [{ subjectType: "role", subjectId: "r", level: "full" }],
    });
  });
});

describe("arrangement", () => {
  const groups = [
    { id: "g2", name: "Two", position: 1 },
    { id: "g1", name: "One", position: 0 },
  ];
  const channel = (id: string, groupId: string | null, position: number) => ({ id, name: id, type: "text" as const, groupId, position });
  const list = buildArrangement(groups, [channel("b", "g1", 1), channel("a", "g1", 0), channel("c", "g2", 0), channel("x", null, 0)]);

  test("groups and channels sorted by position, loose channels left out", () => {
    expect(list).toEqual([
      { id: "g1", name: "One", channelIds: ["a", "b"] },
      { id: "g2", name: "Two", channelIds: ["c"] },
    ]);
  });

  test("a group dragged over itself changes nothing; over another takes its place", () => {
    expect(moveGroup(list, "g1", "g1")).toBe(list);
    expect(moveGroup(list, "g1", "g2").map((g) => g.id)).toEqual(["g2", "g1"]);
  });

  test("channel moves", () => {
    expect(insertionIndex([10, 30], 40)).toBe(2);
    expect(insertionIndex([10, 30], 20)).toBe(1);
    expect(moveChannel(list, "a", "g2", 9).map((g) => g.channelIds)).toEqual([["b"], ["c", "a"]]);
    expect(moveChannel(list, "a", "g1", 1).map((g) => g.channelIds)).toEqual([["b", "a"], ["c"]]);
    expect(moveChannel(list, "a", "g1", 0)).toBe(list);
  });
});
