import { describe, expect, test } from "vitest";
import type { ChatMessage } from "../../core/store/appStore";
import { at, msg, ME, pending } from "./testing/fixtures";
import { mergeLatest, reconcile } from "./reconcile";

const mine = (id: number, content: string, seconds = id, extra: Partial<ChatMessage> = {}) =>
  msg(id, { senderId: ME, content, timestamp: at(seconds), ...extra });
const P = 1_000_000; // temporary ids are times

describe("reconcile", () => {
  test.each<[string, ChatMessage[], ChatMessage[], [number, number][]]>([
    ["trimmed text, same sender", [pending(P, "hi ", { timestamp: at(100) })], [mine(5, "hi", 110)], [[P, 5]]],
    ["other sender never confirms", [pending(P, "hi", { timestamp: at(100) })], [msg(5, { content: "hi", timestamp: at(110) })], []],
    ["older than 60 s does not confirm", [pending(P, "hi", { timestamp: at(100) })], [mine(5, "hi", 39)], []],
    ["exactly 60 s older still confirms", [pending(P, "hi", { timestamp: at(100) })], [mine(5, "hi", 40)], [[P, 5]]],
    ["unreadable time confirms", [pending(P, "hi", { timestamp: "garbage" })], [mine(5, "hi", 1)], [[P, 5]]],
    ["type must agree", [pending(P, "GIF", { type: "gif", gifUrl: "g1", timestamp: at(1) })], [mine(5, "GIF", 2)], []],
    ["GIF url must agree", [pending(P, "GIF", { type: "gif", gifUrl: "g1", timestamp: at(1) })], [mine(5, "GIF", 2, { type: "gif", gifUrl: "g2" })], []],
    ["same GIF confirms", [pending(P, "GIF", { type: "gif", gifUrl: "g1", timestamp: at(1) })], [mine(5, "GIF", 2, { type: "gif", gifUrl: "g1" })], [[P, 5]]],
    ["each confirmed message once, in list order", [
      pending(P, "ok", { timestamp: at(1) }), pending(P + 1, "ok", { timestamp: at(2) }), pending(P + 2, "ok", { timestamp: at(3) }),
    ], [mine(5, "ok", 3), mine(6, "ok", 4)], [[P, 5], [P + 1, 6]]],
    ["failed messages are matched too", [pending(P, "x", { status: "failed", timestamp: at(1) })], [mine(5, "x", 1)], [[P, 5]]],
  ])("%s", (_name, unsent, confirmed, expected) => {
    expect([...reconcile(unsent, confirmed)].map(([id, m]) => [id, m.id])).toEqual(expected);
  });
});

describe("mergeLatest", () => {
  type Row = [string, ChatMessage[], ChatMessage[], { ids: number[]; changed: boolean; outOfDate: boolean }];
  const p = pending(P, "hello ", { timestamp: at(9) });
  test.each<Row>([
    ["answer extends the held list", [msg(1), msg(2)], [msg(2), msg(3)], { ids: [1, 2, 3], changed: true, outOfDate: false }],
    ["identical answer changes nothing", [msg(1), msg(2)], [msg(1), msg(2)], { ids: [1, 2], changed: false, outOfDate: false }],
    ["an edit in the answer replaces the held version", [msg(1), msg(2)], [msg(1), msg(2, { content: "edited" })], { ids: [1, 2], changed: true, outOfDate: false }],
    ["pending confirmed in place", [msg(1), p], [msg(1), mine(8, "hello", 9)], { ids: [1, 8], changed: true, outOfDate: false }],
    ["pending kept when not confirmed", [msg(1), p], [msg(1), msg(2)], { ids: [1, P, 2], changed: true, outOfDate: false }],
    ["no common id: the latest page replaces the stretch, unsent kept", [msg(1), msg(2), p], [msg(200), msg(201)], { ids: [200, 201, P], changed: true, outOfDate: true }],
    ["no common id, confirmed there: pending dropped", [msg(1), p], [msg(200), mine(201, "hello", 10)], { ids: [200, 201], changed: true, outOfDate: true }],
    ["only unsent held: they follow the page", [p], [msg(1), msg(2)], { ids: [1, 2, P], changed: true, outOfDate: false }],
  ])("%s", (_name, heldList, answer, expected) => {
    const result = mergeLatest(heldList, answer);
    expect({ ids: result.messages.map((m) => m.id), changed: result.changed, outOfDate: result.outOfDate }).toEqual(expected);
  });

  test("the held version is replaced by the answer's object", () => {
    const edited = msg(2, { content: "edited", editedAt: at(50) });
    expect(mergeLatest([msg(1), msg(2)], [edited]).messages[1]).toBe(edited);
  });
});
