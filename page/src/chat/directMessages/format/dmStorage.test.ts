import { describe, expect, test } from "vitest";
import { SCRUBBED_DM_CONTENT, decodeDmContent, encodeDmPayload } from "./dmPayload";
import { buildDmTimeline } from "./dmTimeline";
import { storableDmEntries } from "./dmStorage";
import { ANA, BO, del, edit, entry, msg, react, refOf } from "./testEntries";

describe("storableDmEntries", () => {
  test("without a deletion only the padding goes; unchanged entries are the same objects", () => {
    const legacy = entry(1, BO, "legacy text  ");
    const sent = msg(2, ANA, "hi");
    const entries = [legacy, sent];
    const stored = storableDmEntries(entries);
    expect(stored[0]).toBe(legacy);
    expect(stored[1]).not.toBe(sent);
    expect(stored[1]).toEqual({ ...sent, content: `lm1:{"t":"msg","body":"hi","from":"${ANA}"}` });
    expect(storableDmEntries(stored)[1]).toBe(stored[1]);
  });

  test("a deleted message loses its body, its edits and reactions become the scrubbed marker", () => {
    const entries = [
      msg(1, ANA, "secret"),
      msg(2, BO, "answer", 1),
      entry(3, BO, "legacy secret"),
      edit(4, ANA, 1, "more secret", 5),
      react(5, BO, 1, "👍", true, 6),
      react(6, ANA, 2, "🎉", true, 7),
      del(7, ANA, 1),
      del(8, BO, 3),
      entry(9, ANA, { t: "msg", body: "quoted", reply: refOf(1) }),
    ];
    const stored = storableDmEntries(entries);
    expect(stored[0].content).toBe(`lm1:{"t":"msg","body":"","from":"${ANA}"}`);
    expect(stored[1]).toEqual({ ...entries[1], content: entries[1].content.trimEnd() });
    expect(stored[2].content).toBe("");
    expect(stored[3].content).toBe(SCRUBBED_DM_CONTENT);
    expect(stored[4].content).toBe(SCRUBBED_DM_CONTENT);
    expect(decodeDmContent(stored[5].content)).toMatchObject({ t: "react", e: "🎉" });
    expect(stored[6].content).toBe(entries[6].content.trimEnd());
    expect(stored[8].content).toBe(entries[8].content.trimEnd());

    const refolded = buildDmTimeline(stored);
    const original = buildDmTimeline(entries);
    expect(refolded).toEqual(original);
    expect(refolded.find((message) => message.id === 1)).toMatchObject({ content: "", deletedAt: "t7", reactions: [] });
    expect(refolded.find((message) => message.id === 3)).toMatchObject({ content: "", deletedAt: "t8" });
  });

  test("a deleted reply keeps its reference to the message it answered", () => {
    const entries = [msg(1, ANA, "q"), msg(2, BO, "a", 1), del(3, BO, 2)];
    const [, emptied] = storableDmEntries(entries);
    expect(emptied.content).toBe(`lm1:{"t":"msg","body":"","reply":"${refOf(1)}","from":"${BO}"}`);
    expect(buildDmTimeline(storableDmEntries(entries))[1]).toMatchObject({ replyToId: 1, deletedAt: "t3" });
  });

  test("a deletion by someone else removes nothing", () => {
    const entries = [msg(1, ANA, "kept"), del(2, BO, 1)];
    expect(storableDmEntries(entries).map((stored) => stored.content)).toEqual(entries.map((e) => e.content.trimEnd()));
    expect(encodeDmPayload({ t: "msg", body: "kept" }, ANA).trimEnd()).toBe(storableDmEntries(entries)[0].content);
  });
});
