import { describe, expect, test } from "vitest";
import { banUntil, DURATION_TOO_LONG, durationProblem, MODERATION_ACTIONS, reasonField, type DurationForm } from "./moderationActions";
import { isInVoice, moderationAbilities, moderationEntries } from "./moderationMenu";

const NOW = Date.parse("2026-03-01T12:00:00Z");
const form = (extra: Partial<DurationForm>): DurationForm => ({ banType: "duration", amount: "7", unit: "days", until: "", ...extra });

describe("durations", () => {
  test.each<[Partial<DurationForm>, string | null]>([
    [{ banType: "date", until: "" }, "Please select a date"],
    [{ amount: "0" }, "Please enter a valid duration"],
    [{ amount: "" }, "Please enter a valid duration"],
    [{ amount: "-2" }, "Please enter a valid duration"],
    [{ amount: "abc" }, "Please enter a valid duration"],
    [{ amount: "1" }, null],
    [{ banType: "permanent", amount: "" }, null],
    [{ amount: "99999999", unit: "weeks" }, DURATION_TOO_LONG],
    [{ amount: "1e400", unit: "hours" }, DURATION_TOO_LONG],
    [{ amount: "520", unit: "weeks" }, null],
  ])("%j is refused with %s", (extra, problem) => {
    expect(durationProblem(form(extra), NOW)).toBe(problem);
  });

  test("a capped action takes any duration: the cap applies", () => {
    expect(durationProblem(form({ amount: "99999999", unit: "weeks" }), NOW, 28 * 86_400_000)).toBeNull();
    expect(banUntil(form({ amount: "99999999", unit: "weeks" }), NOW, 28 * 86_400_000)).toBe("2026-03-29T12:00:00.000Z");
  });

  test.each<[Partial<DurationForm>, number | null, string | undefined]>([
    [{ banType: "permanent" }, null, undefined],
    [{ amount: "2", unit: "hours" }, null, "2026-03-01T14:00:00.000Z"],
    [{ amount: "1", unit: "weeks" }, null, "2026-03-08T12:00:00.000Z"],
    [{ amount: "40", unit: "days" }, MODERATION_ACTIONS.timeout.longestMs, "2026-03-29T12:00:00.000Z"],
    [{ amount: "3", unit: "days" }, MODERATION_ACTIONS.timeout.longestMs, "2026-03-04T12:00:00.000Z"],
    [{ amount: "0" }, null, undefined],
  ])("%j with longest %s gives %s", (extra, longest, expected) => {
    expect(banUntil(form(extra), NOW, longest)).toBe(expected);
  });

  test("a chosen date is sent as chosen, in ISO form", () => {
    const local = "2026-04-02T08:30";
    expect(banUntil(form({ banType: "date", until: local }), NOW)).toBe(new Date(local).toISOString());
  });

  test("the reason is trimmed and left out when empty", () => {
    expect(reasonField("  spam  ")).toEqual({ reason: "spam" });
    expect(reasonField("   ")).toEqual({});
  });
});

describe("moderation menu", () => {
  const all = new Set(["kick_members", "ban_members", "moderate_voice", "moderate_chat", "moderate_timeout"]);
  const labels = (held: Set<string>, target = { isSelf: false, isOwner: false }, member = {}, inVoice = false) =>
    moderationEntries(moderationAbilities(held, target), member, inVoice).map((e) => e.label);

  test.each<[string, string[]]>([
    ["self", ["View Profile"]],
    ["owner", ["View Profile"]],
  ])("nobody moderates the %s", (which) => {
    expect(labels(all, { isSelf: which === "self", isOwner: which === "owner" })).toEqual(["View Profile"]);
  });

  test("every entry, in order, for a plain member in voice", () => {
    expect(labels(all, undefined, {}, true)).toEqual([
      "View Profile",
      "Kick from Voice",
      "Server Mute",
      "Server Deafen",
      "Ban from Voice",
      "Chat Ban",
      "Timeout",
      "Kick from Server",
      "Ban from Server",
    ]);
  });

  test.each<[object, string[]]>([
    [{ serverDeafened: true, serverMuted: true }, ["Remove Server Deafen", "Ban from Voice"]],
    [{ serverMuted: true }, ["Remove Server Mute", "Server Deafen", "Ban from Voice"]],
    [{ voiceBanned: true }, ["Server Mute", "Server Deafen", "Unban from Voice"]],
  ])("voice entries for %j", (member, expected) => {
    expect(labels(new Set(["moderate_voice"]), undefined, member).slice(1)).toEqual(expected);
  });

  test.each<[string[], object, string[]]>([
    [["moderate_chat"], { chatBanned: true }, ["View Profile", "Unban from Chat"]],
    [["moderate_timeout"], { timedOut: true }, ["View Profile", "Remove Timeout"]],
    [["kick_members"], {}, ["View Profile", "Kick from Server"]],
    [["ban_members"], {}, ["View Profile", "Ban from Server"]],
  ])("%j on %j", (held, member, expected) => {
    expect(labels(new Set(held), undefined, member)).toEqual(expected);
  });

  test("being in voice goes by the display name", () => {
    expect(isInVoice({ nickname: "Bobby", username: "bob" }, { c2: ["Bobby"] })).toBe(true);
    expect(isInVoice({ nickname: null, username: "bob" }, { c2: ["Bobby"] })).toBe(false);
    expect(isInVoice({ username: "bob" }, undefined)).toBe(false);
  });
});
