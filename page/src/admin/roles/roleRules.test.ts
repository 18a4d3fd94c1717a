import { describe, expect, test } from "vitest";
import type { PermissionStanding } from "../../core/permissions";
import {
  canStep,
  defaultRoleChoice,
  isAssignableRole,
  isDropTarget,
  isFixedRole,
  moveRole,
  newRole,
  newRoleId,
  permissionBox,
  pickerColour,
  rankOrder,
  roleCapabilities,
  sameIdSet,
  sensitiveGrants,
  withDisplay,
  withNewRole,
  type EditableRole,
} from "./roleRules";

const role = (name: string, extra: Partial<EditableRole> = {}): EditableRole => ({
  id: name.toLowerCase(),
  name,
  color: "#5865f2",
  isBuiltIn: false,
  display: "none",
  permissions: [],
  ...extra,
});

const standing = (r: PermissionStanding["role"], position: number | null, permissions: string[] = []): PermissionStanding => ({
  role: r,
  highestRolePosition: position,
  permissions,
});

const owner = standing("owner", null);
const OWNER = role("Owner", { isBuiltIn: true });
const MEMBER = role("Member", { isBuiltIn: true });
const list = [OWNER, role("Admin"), role("Mods"), role("Helpers"), MEMBER];

describe("rank order", () => {
  test("Owner first and Member last; the rest keep the server's order", () => {
    const order = rankOrder([role("B"), MEMBER, role("A"), OWNER, role("C")]).map((r) => r.name);
    expect(order).toEqual(["Owner", "B", "A", "C", "Member"]);
  });
});

describe("capabilities", () => {
  // [viewer, index, role, expected: move recolor rename perms delete display]
  test.each<[string, PermissionStanding, number, EditableRole, string]>([
    ["owner on a custom role", owner, 2, role("Mods"), "111111"],
    ["owner on Owner", owner, 0, OWNER, "010000"],
    ["owner on Member", owner, 4, MEMBER, "010000"],
    ["owner on another built-in role", owner, 1, role("Admin", { isBuiltIn: true }), "110100"],
    ["rank 1 on index 2", standing("admin", 1), 2, role("Mods"), "111111"],
    ["rank 2 on its own index", standing("admin", 2), 2, role("Mods"), "000000"],
    ["rank 3 above itself", standing("member", 3), 1, role("Admin"), "000000"],
    ["no rank outranks nothing", standing("admin", null), 3, role("Helpers"), "000000"],
    // Fixed by its name (no move, no permissions), yet renamable and removable as a custom role.
    ["a custom role named Member", owner, 3, role("Member"), "011011"],
  ])("%s", (_what, viewer, index, r, expected) => {
    const c = roleCapabilities(r, index, viewer);
    const bits = [c.canMove, c.canRecolor, c.canRename, c.canEditPermissions, c.canDelete, c.canToggleDisplay]
      .map((b) => (b ? "1" : "0"))
      .join("");
    expect(bits).toBe(expected);
    expect(c.locked).toBe(isFixedRole(r));
  });

  test("with no role selected every capability is false", () => {
    expect(Object.values(roleCapabilities(null, 0, owner)).every((v) => v === false)).toBe(true);
  });

  test.each([
    [OWNER, false],
    [MEMBER, false],
    [role("Member"), true],
    [role("Admin", { isBuiltIn: true }), true],
    [role("Mods"), true],
  ])("assignable %j", (r, expected) => expect(isAssignableRole(r)).toBe(expected));
});

describe("reordering", () => {
  test.each<[string, PermissionStanding, number, number | null, string[]]>([
    ["owner moves a role up", owner, 3, 1, ["Owner", "Helpers", "Admin", "Mods", "Member"]],
    ["release on its own place", owner, 2, 2, ["Owner", "Admin", "Mods", "Helpers", "Member"]],
    ["release with no target", owner, 2, null, ["Owner", "Admin", "Mods", "Helpers", "Member"]],
  ])("%s", (_what, _viewer, from, to, expected) => {
    expect(moveRole(list, from, to).map((r) => r.name)).toEqual(expected);
  });

  test.each<[string, PermissionStanding, number, boolean]>([
    ["Owner is never a target", owner, 0, false],
    ["Member is never a target", owner, 4, false],
    ["the owner may drop anywhere else", owner, 1, true],
    ["a row not outranked is no target", standing("admin", 2), 2, false],
    ["a row below the viewer's rank is", standing("admin", 2), 3, true],
  ])("%s", (_what, viewer, index, expected) => {
    expect(isDropTarget(list, index, viewer)).toBe(expected);
  });

  test.each<[number, -1 | 1, PermissionStanding, boolean]>([
    [1, -1, owner, false],
    [3, 1, owner, false],
    [2, -1, owner, true],
    [2, 1, owner, true],
    [0, 1, owner, false],
    [3, -1, standing("admin", 2), false],
    [2, 1, standing("admin", 1), true],
  ])("arrow from %i by %i", (index, step, viewer, expected) => {
    expect(canStep(list, index, step, viewer)).toBe(expected);
  });

  test("a new role goes just above Member", () => {
    expect(withNewRole(list, newRole("n")).map((r) => r.name).slice(-2)).toEqual(["New Role", "Member"]);
  });

  test("the fallback id has the version-4 form", () => {
    const saved = crypto.randomUUID;
    Object.defineProperty(crypto, "randomUUID", { value: undefined, configurable: true });
    try {
      expect(newRoleId(() => 0.5)).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    } finally {
      Object.defineProperty(crypto, "randomUUID", { value: saved, configurable: true });
    }
  });
});

describe("display and permissions", () => {
  test("cosmetic clears the permissions; leaving it does not bring them back", () => {
    const cosmetic = withDisplay(role("Mods", { permissions: ["kick_members"] }), "cosmetic");
    expect(cosmetic.permissions).toEqual([]);
    expect(withDisplay(cosmetic, "hoist")).toMatchObject({ display: "hoist", permissions: [] });
    expect(withDisplay(role("A", { permissions: ["x"] }), "hoist").permissions).toEqual(["x"]);
  });

  const held = new Set(["kick_members"]);
  const editable = roleCapabilities(role("Mods"), 2, owner);
  test.each<[string, EditableRole, string, string]>([
    ["held permission", role("Mods"), "kick_members", "checked=false blocked=false disabled=false"],
    ["not held", role("Mods"), "ban_members", "checked=false blocked=true disabled=true"],
    ["already granted though not held", role("Mods", { permissions: ["ban_members"] }), "ban_members", "checked=true blocked=false disabled=false"],
    ["cosmetic role", role("Mods", { display: "cosmetic" }), "kick_members", "checked=false blocked=false disabled=true"],
  ])("%s", (_what, r, id, expected) => {
    const box = permissionBox(r, editable, id, held);
    expect(`checked=${box.checked} blocked=${box.blocked} disabled=${box.disabled}`).toBe(expected);
  });

  test("Owner shows every box ticked", () => {
    expect(permissionBox(OWNER, roleCapabilities(OWNER, 0, owner), "x", held)).toMatchObject({ checked: true, disabled: true });
  });
});

describe("new member roles", () => {
  test.each<[string, PermissionStanding, EditableRole, boolean, unknown]>([
    ["owner may choose anything", owner, role("A", { position: 0, permissions: ["manage_server"] }), true, null],
    ["ranked above and holding all", standing("admin", 1, ["kick_members"]), role("A", { position: 2, permissions: ["kick_members"] }), true, null],
    ["same rank", standing("admin", 2), role("A", { position: 2 }), false, "rank"],
    ["no rank", standing("admin", null), role("A", { position: 5 }), false, "rank"],
    ["no position", standing("admin", 1), role("A"), false, "rank"],
    ["missing permissions", standing("admin", 1, ["kick_members"]), role("A", { position: 3, permissions: ["kick_members", "ban_members"] }), false, ["ban_members"]],
  ])("%s", (_what, viewer, r, allowed, reason) => {
    expect(defaultRoleChoice(r, viewer)).toEqual({ allowed, reason });
  });

  test("sensitive grants are listed once in the order met", () => {
    const roles = [role("A", { permissions: ["create_events", "ban_members"] }), role("B", { permissions: ["manage_server", "ban_members"] })];
    expect(sensitiveGrants(roles)).toEqual(["ban_members", "manage_server"]);
  });

  test("id sets compare without order", () => {
    expect(sameIdSet(["b", "a"], ["a", "b"])).toBe(true);
    expect(sameIdSet(["a"], ["a", "b"])).toBe(false);
  });
});

describe("pickerColour", () => {
  test.each([
    ["#abc", "#aabbcc"],
    ["#ABC", "#aabbcc"],
    ["#38B2AC", "#38b2ac"],
    ["#38b2ac", "#38b2ac"],
    ["red", "#5865f2"],
    ["#abcd", "#5865f2"],
  ])("%s opens the picker at %s", (colour, shown) => expect(pickerColour(colour)).toBe(shown));
});
