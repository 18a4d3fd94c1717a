import { describe, expect, test } from "vitest";
import type { DmEntry } from "../../../core/store/appStore";
import { encodeDmPayload } from "./dmPayload";
import { buildDmTimeline, hasReacted, type DmTimelineMessage } from "./dmTimeline";
import { ANA, BO, del, edit, entry, msg, react, refOf } from "./testEntries";

interface Summary {
  id: number;
  content?: string;
  editedAt?: string | null;
  deletedAt?: string | null;
  reactions?: string[];
  replyToId?: number | null;
  previous?: string[];
}

const summary = (message: DmTimelineMessage): Required<Summary> => ({
  id: message.id,
  content: message.content,
  editedAt: message.editedAt,
  deletedAt: message.deletedAt,
  reactions: message.reactions.map((reaction) => `${reaction.emoji}${reaction.count}:${reaction.users.join(",")}`),
  replyToId: message.replyToId,
  previous: message.previousVersions.map((version) => `${version.content}@${version.editedAt}`),
});

const fold = (entries: DmEntry[]) => buildDmTimeline(entries).map(summary);

describe("buildDmTimeline", () => {
  test.each<[string, DmEntry[], Summary[]]>([
    ["legacy plain text is a message of the entry's sender", [entry(1, BO, "hello")], [{ id: 1, content: "hello" }]],
    ["a payload from someone other than the sender is ignored", [entry(1, BO, encodeDmPayload({ t: "msg", body: "x" }, ANA))], []],
    [
      "relay entries by ascending id, then local ones from -1 down",
      [msg(3, ANA, "c"), entry(-2, ANA, { t: "msg", body: "-2" }), msg(1, BO, "a"), entry(-1, ANA, { t: "msg", body: "-1" }), msg(2, ANA, "b")],
      [{ id: 1 }, { id: 2 }, { id: 3 }, { id: -1 }, { id: -2 }].map((m) => ({ ...m, content: m.id < 0 ? String(m.id) : "abc"[m.id - 1] })),
    ],
    ["a repeated id is folded once", [msg(1, ANA, "first"), { ...msg(1, ANA, "again"), ref: refOf(9) }], [{ id: 1, content: "first" }]],
    ["the first entry of a reference wins", [{ ...msg(2, ANA, "later"), ref: refOf(1) }, msg(1, ANA, "first")], [{ id: 1, content: "first" }]],
    [
      "edits: by (at, id); equal at goes to the larger id",
      [msg(1, ANA, "v0"), edit(3, ANA, 1, "v2", 50), edit(2, ANA, 1, "v1", 50)],
      [{ id: 1, content: "v2", editedAt: "t3", previous: ["v1@t2", "v0@t1"] }],
    ],
    [
      "edits: a later at beats a larger id",
      [msg(1, ANA, "v0"), edit(2, ANA, 1, "late", 90), edit(3, ANA, 1, "early", 10)],
      [{ id: 1, content: "late", editedAt: "t2", previous: ["early@t3", "v0@t1"] }],
    ],
    ["an edit by someone else is ignored", [msg(1, ANA, "mine"), edit(2, BO, 1, "yours", 5)], [{ id: 1, content: "mine", editedAt: null, previous: [] }]],
    ["a deletion by someone else is ignored", [msg(1, ANA, "mine"), del(2, BO, 1)], [{ id: 1, content: "mine", deletedAt: null }]],
    [
      "a deletion empties the message and drops edits and reactions; the first deletion's time stays",
      [msg(1, ANA, "v0"), edit(2, ANA, 1, "v1", 5), react(3, BO, 1, "👍", true, 6), del(4, ANA, 1), del(5, ANA, 1)],
      [{ id: 1, content: "", editedAt: null, deletedAt: "t4", reactions: [], previous: [] }],
    ],
    [
      "an action before its message in the walk still applies",
      [edit(1, ANA, 2, "edited", 5), msg(2, ANA, "orig")],
      [{ id: 2, content: "edited", previous: ["orig@t2"] }],
    ],
    ["an action aimed at an unknown reference is ignored", [msg(1, ANA, "a"), edit(2, ANA, 7, "x", 1), react(3, BO, 7, "👍", true, 1)], [{ id: 1, content: "a", reactions: [] }]],
    [
      "on, off, on with rising at leaves the user on",
      [msg(1, ANA, "a"), react(2, BO, 1, "👍", true, 10), react(3, BO, 1, "👍", false, 20), react(4, BO, 1, "👍", true, 30)],
      [{ id: 1, reactions: ["👍1:bo-key"] }],
    ],
    [
      "the same three with off at the largest at leave nobody",
      [msg(1, ANA, "a"), react(2, BO, 1, "👍", true, 10), react(3, BO, 1, "👍", false, 30), react(4, BO, 1, "👍", true, 20)],
      [{ id: 1, reactions: [] }],
    ],
    [
      "equal at: the larger entry id wins",
      [msg(1, ANA, "a"), react(3, BO, 1, "👍", false, 10), react(2, BO, 1, "👍", true, 10)],
      [{ id: 1, reactions: [] }],
    ],
    [
      "reactions in the place order of their (user, emoji) pairs, counted per emoji",
      [msg(1, ANA, "a"), react(2, BO, 1, "🎉", false, 1), react(3, ANA, 1, "👍", true, 1), react(4, BO, 1, "👍", true, 1), react(5, BO, 1, "🎉", true, 2), react(6, ANA, 1, "🔥", false, 1)],
      [{ id: 1, reactions: ["🎉1:bo-key", "👍2:ana-key,bo-key"] }],
    ],
    [
      "replies: a known reference gives its id, an unknown one 0, none null",
      [msg(1, ANA, "a"), msg(2, BO, "re", 1), msg(3, BO, "lost", 99)],
      [{ id: 1, replyToId: null }, { id: 2, replyToId: 1 }, { id: 3, replyToId: 0 }],
    ],
    [
      "a local entry has no reference and cannot be edited",
      [entry(-5, ANA, { t: "msg", body: "pending" }, { status: "pending" }), edit(1, ANA, -5, "x", 1)],
      [{ id: -5, content: "pending" }],
    ],
  ])("%s", (_name, entries, expected) => {
    const folded = fold(entries);
    expect(folded).toHaveLength(expected.length);
    expected.forEach((message, index) => expect(folded[index]).toMatchObject(message));
  });

  test("a message copies its entry's fields and has empty folds", () => {
    const pending = { ...msg(-3, ANA, "hi"), status: "failed" as const };
    const [message] = buildDmTimeline([pending]);
    expect(message).toEqual({
      id: -3,
      senderId: ANA,
      timestamp: "t-3",
      content: "hi",
      status: "failed",
      editedAt: null,
      deletedAt: null,
      reactions: [],
      replyToId: null,
      previousVersions: [],
    });
    const [sent] = buildDmTimeline([msg(4, ANA, "x", 1)]);
    expect(sent.ref).toBe(refOf(4));
    expect(sent.replyToRef).toBe(refOf(1));
  });

  test("hasReacted looks at the emoji's users", () => {
    const [message] = buildDmTimeline([msg(1, ANA, "a"), react(2, BO, 1, "👍", true, 1)]);
    expect(hasReacted(message, BO, "👍")).toBe(true);
    expect(hasReacted(message, ANA, "👍")).toBe(false);
    expect(hasReacted(message, BO, "🎉")).toBe(false);
  });

  test("10,000 entries fold in one pass", () => {
    const entries: DmEntry[] = [];
    for (let id = 1; id <= 10_000; id++) {
      const kind = id % 4;
      const target = Math.max(1, id - (id % 8) - 1);
      if (kind === 0) entries.push(react(id, id % 3 ? BO : ANA, target, "👍", id % 5 !== 0, id));
      else if (kind === 1) entries.push(edit(id, ANA, target, `e${id}`, id));
      else entries.push(msg(id, id % 2 ? ANA : BO, `m${id}`, id > 2 ? id - 2 : undefined));
    }
    const started = performance.now();
    const messages = buildDmTimeline(entries.reverse());
    // Generous: the goal in the browser is far lower; this only catches a quadratic fold.
    expect(performance.now() - started).toBeLessThan(2000);
    expect(messages.length).toBe(5000);
  });
});
