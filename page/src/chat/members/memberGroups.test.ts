import { expect, it } from "vitest";
import type { Member, Role } from "../../core/store/appStore";
import { groupHeader, memberGroups } from "./memberGroups";
import { memberFromList } from "../../core/memberRecords";

const member = (publicKey: string, username: string, roles: string[] = [], nickname: string | null = null): Member => ({
  publicKey,
  username,
  nickname,
  customRoles: roles.map((id) => ({ id, name: id })),
});
const roles: Role[] = [
  { id: "mods", name: "Mods", color: "#f00", display: "hoist" },
  { id: "quiet", name: "Quiet", display: "none" },
  { id: "vip", name: "VIP", color: "#0f0", display: "cosmetic" },
  { id: "admin", name: "admin", display: "hoist", isBuiltIn: true },
];

it("groups online members under their first shown role, then Online and Offline", () => {
  const members = [
    member("k1", "zed", ["vip", "mods"]),
    member("k2", "amy", ["quiet"]),
    member("k3", "bob", ["admin"]),
    member("k4", "cat", ["vip"], "Aardvark"),
    member("k5", "dan", ["mods"]),
    member("k6", "eve"),
  ];
  const presences = { k1: "online", k2: "away", k3: "do_not_disturb", k4: "online", k5: "offline", k6: "invisible" };
  const groups = memberGroups(members, roles, presences);
  expect(groups.map((g) => [g.label, g.color, g.offline, g.members.map((m) => m.publicKey)])).toEqual([
    ["Mods", "#f00", false, ["k1"]],
    ["VIP", "#0f0", false, ["k4"]],
    ["Online", undefined, false, ["k2", "k3"]],
    ["Offline", undefined, true, ["k5", "k6"]],
  ]);
  expect(groupHeader({ label: groups[2]!.label, count: groups[2]!.members.length })).toBe("Online — 2");
});

it("maps GET /members records with their defaults", () => {
  expect(memberFromList({ pfp: "https://s/avatars/a.webp", customRoles: [{ id: 1, name: "R", color: "#111", extra: 1 }] })).toEqual({
    username: "Unknown",
    publicKey: "",
    status: "online",
    avatarUrl: "https://s/avatars/a.webp",
    role: undefined,
    joinedAt: undefined,
    nickname: null,
    customRoles: [{ id: "1", name: "R", color: "#111" }],
    voiceBanned: false,
    chatBanned: false,
    timedOut: false,
    serverMuted: false,
    serverDeafened: false,
    timeoutUntil: null,
  });
  expect(memberFromList({ avatarUrl: "x", username: "u", publicKey: "k", timedOut: true }).avatarUrl).toBe("x");
});
