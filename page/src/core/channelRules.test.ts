import { describe, expect, it } from "vitest";
import type { Channel, ChannelGroup } from "./store/appStore";
import {
  accessLabel,
  canJoinVoice,
  canPostIn,
  listedGroups,
  navigableChannels,
  nextUnreadChannel,
  stepChannel,
} from "./channelRules";

const ch = (id: string, groupId: string | null, position: number, extra: Partial<Channel> = {}): Channel => ({
  id,
  name: id,
  type: "text",
  position,
  groupId,
  ...extra,
});
const group = (id: string, position: number): ChannelGroup => ({ id, name: id.toUpperCase(), position });

describe("channel access rules", () => {
  it.each([
    ["text", undefined, true, false, null],
    ["text", "full", true, false, null],
    ["text", "react", false, false, "Read only, reactions allowed"],
    ["text", "view", false, false, "Read only"],
    ["voice", undefined, false, true, null],
    ["voice", "full", false, true, null],
    ["voice", "view", false, false, "View only"],
    ["voice", "react", false, false, "View only"],
    ["canvas", "full", false, false, null],
    ["canvas", "view", false, false, "View only"],
    ["embed", "react", false, false, "View only"],
  ] as const)("%s with access %s: post %s, join %s, mark %s", (type, access, post, join, label) => {
    const channel = { type, access } as Pick<Channel, "type" | "access">;
    expect(canPostIn(channel)).toBe(post);
    expect(canJoinVoice(channel)).toBe(join);
    expect(accessLabel(channel)).toBe(label);
  });
});

describe("listed groups", () => {
  const groups = [group("b", 2), group("a", 1)];
  const channels = [
    ch("a2", "a", 2),
    ch("a1", "a", 1),
    ch("b1", "b", 0, { type: "voice" }),
    ch("orphan", "gone", 0),
    ch("loose", null, 0),
    ch("a3", "a", 3),
  ];

  it("orders groups and channels by position and leaves out channels of unknown groups", () => {
    const listed = listedGroups(channels, groups);
    expect(listed.map((g) => [g.group.id, g.channels.map((c) => c.id)])).toEqual([
      ["a", ["a1", "a2", "a3"]],
      ["b", ["b1"]],
    ]);
  });

  it("keeps collapsed groups as headers without channels", () => {
    const listed = listedGroups(channels, groups, { collapsedGroupIds: ["a"] });
    expect(listed.map((g) => [g.group.id, g.collapsed, g.channels.length])).toEqual([
      ["a", true, 0],
      ["b", false, 1],
    ]);
  });

  it("hides muted channels except the selected one when hide-muted is on", () => {
    const isMuted = (id: string) => id === "a1" || id === "a2";
    const listed = listedGroups(channels, groups, { hideMuted: true, isMuted, selectedId: "a2" });
    expect(listed[0]!.channels.map((c) => c.id)).toEqual(["a2", "a3"]);
    expect(listedGroups(channels, groups, { hideMuted: false, isMuted })[0]!.channels).toHaveLength(3);
  });
});

describe("channel keys", () => {
  const groups = [group("a", 0), group("b", 1), group("c", 2)];
  const channels = [
    ch("t1", "a", 0),
    ch("v1", "a", 1, { type: "voice" }),
    ch("t2", "a", 2),
    ch("t3", "b", 0),
    ch("t4", "c", 0),
    ch("lost", "zzz", 0),
  ];
  const ids = (list: Channel[]) => list.map((c) => c.id);

  it("navigates text channels of expanded groups only", () => {
    expect(ids(navigableChannels(channels, groups))).toEqual(["t1", "t2", "t3", "t4"]);
    expect(ids(navigableChannels(channels, groups, { collapsedGroupIds: ["b"] }))).toEqual(["t1", "t2", "t4"]);
  });

  it.each([
    ["t1", 1, "t2"],
    ["t4", 1, "t1"],
    ["t1", -1, "t4"],
    ["t3", -1, "t2"],
    ["v1", 1, "t1"],
    [null, -1, "t1"],
    ["lost", 1, "t1"],
  ])("from %s by %i lands on %s", (from, delta, to) => {
    expect(stepChannel(navigableChannels(channels, groups), from, delta)?.id).toBe(to);
  });

  it("keeps a muted selected channel in the walk while hide-muted is on", () => {
    const isMuted = (id: string) => id === "t2";
    const list = navigableChannels(channels, groups, { hideMuted: true, isMuted, selectedId: "t2" });
    expect(ids(list)).toEqual(["t1", "t2", "t3", "t4"]);
    expect(stepChannel(list, "t2", 1)?.id).toBe("t3");
    expect(ids(navigableChannels(channels, groups, { hideMuted: true, isMuted, selectedId: "t1" }))).toEqual(["t1", "t3", "t4"]);
  });

  it.each<[string | null, string[], string[], string | null]>([
    ["t2", ["t1", "t3"], [], "t3"],
    ["t3", ["t1"], [], "t1"],
    ["t3", ["t4", "t1"], ["t4"], "t1"],
    ["t1", ["t1"], [], null],
    [null, ["t2"], [], "t2"],
    ["t1", [], [], null],
  ])("next unread after %s (unread %j, muted %j) is %s", (from, unread, muted, expected) => {
    const list = navigableChannels(channels, groups);
    const found = nextUnreadChannel(list, from, (id) => unread.includes(id), (id) => muted.includes(id));
    expect(found?.id ?? null).toBe(expected);
  });
});
