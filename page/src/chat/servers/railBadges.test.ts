import { describe, expect, it } from "vitest";
import { countText, directMessageBadge, movedServers, serverBadge, serverInitials, serverTooltip } from "./railBadges";

describe("server bubbles", () => {
  it.each([
    ["My Cool Server", "MC"],
    ["solo", "S"],
    ["  spaced   out  name ", "SO"],
    ["émile zola", "ÉZ"],
    ["", ""],
  ])("initials of %j are %j", (name, initials) => {
    expect(serverInitials(name)).toBe(initials);
  });

  const read = {
    a: { unread: true, mentionCount: 2 },
    b: { unread: true, mentionCount: 0 },
    c: { unread: false, mentionCount: -3 },
  };
  const none = () => false;

  it.each([
    ["mentions", {}, false, read, none, { kind: "mentions", count: 2 }],
    ["mentions of a muted channel still count", {}, false, read, (id: string) => id === "a", { kind: "mentions", count: 2 }],
    ["active server", {}, true, read, none, null],
    ["pending server", { pending: true }, false, read, none, null],
    ["kicked server", { kicked: true }, false, read, none, null],
    ["unread only", {}, false, { b: { unread: true, mentionCount: 0 } }, none, { kind: "unread" }],
    ["unread only in muted channels", {}, false, { b: { unread: true, mentionCount: 0 } }, () => true, null],
    ["nothing read yet", {}, false, undefined, none, null],
  ] as const)("badge: %s", (_name, entry, active, state, muted, expected) => {
    expect(serverBadge(entry, active, state, muted)).toEqual(expected);
  });

  it.each([
    [{ name: "S" }, { kind: "mentions", count: 1 }, "S · 1 mention"],
    [{ name: "S" }, { kind: "mentions", count: 3 }, "S · 3 mentions"],
    [{ name: "S" }, { kind: "unread" }, "S · unread messages"],
    [{ name: "S", kicked: true }, null, "S (removed)"],
    [{ name: "S", pending: true }, null, "S (pending)"],
    [{ name: "S" }, null, "S"],
  ] as const)("tooltip %#", (entry, badge, text) => {
    expect(serverTooltip(entry, badge)).toBe(text);
  });

  it.each([
    [0, "0"],
    [99, "99"],
    [100, "99+"],
  ])("count %i reads %s", (count, text) => {
    expect(countText(count)).toBe(text);
  });

  it("adds friend requests of all servers to the direct-message unread counts", () => {
    expect(directMessageBadge({ a: [1, 2], b: [3] }, { f: 4, g: 0 })).toBe(7);
  });

  it.each([
    [0, 2, ["b", "c", "a", "d"]],
    [3, 0, ["d", "a", "b", "c"]],
    [1, 1, ["a", "b", "c", "d"]],
    [1, 9, ["a", "b", "c", "d"]],
  ])("moving %i onto %i", (from, to, order) => {
    expect(movedServers(["a", "b", "c", "d"], from, to)).toEqual(order);
  });
});
