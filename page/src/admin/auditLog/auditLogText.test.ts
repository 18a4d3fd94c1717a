import { describe, expect, test } from "vitest";
import { auditLogText, formatChanges, toAuditEntry, type AuditEntry } from "./auditLogText";

const alice = { username: "alice", publicKey: "AAAAAAAAAAAAAAAA" };
const bob = { username: "bob", publicKey: "BBBBBBBBBBBBBBBB" };
const nameless = { publicKey: "KEY12345678rest" };

const entry = (activityName: string, extra: Partial<AuditEntry> = {}): AuditEntry => ({
  id: "1",
  timestamp: "2026-01-01T00:00:00Z",
  activityName,
  actor: alice,
  target: bob,
  ...extra,
});

describe("auditLogText", () => {
  test.each<[string, Partial<AuditEntry>, string]>([
    ["kick", { reason: "spam" }, "alice kicked bob (spam)"],
    ["kick", {}, "alice kicked bob"],
    ["ban", { target: nameless }, "alice banned KEY12345…"],
    ["unban", { reason: "ignored" }, "alice unbanned bob"],
    ["leave", {}, "alice left the server"],
    ["join", { metadata: { claimedOwnership: true, rejoin: true } }, "alice joined and claimed ownership"],
    ["join", { metadata: { rejoin: true } }, "alice requested to rejoin"],
    ["join", {}, "alice requested to join"],
    ["voice_kick", { reason: "loud" }, "alice disconnected bob from voice (loud)"],
    ["voice_unban", {}, "alice lifted bob's voice ban"],
    ["chat_ban", {}, "alice chat-banned bob"],
    ["timeout_remove", {}, "alice removed bob's timeout"],
    ["server_undeafen", {}, "alice server-undeafened bob"],
    ["emoji_add", { metadata: { name: "party" } }, "alice added emoji :party:"],
    ["emoji_remove", {}, "alice removed emoji :?:"],
    ["webhook_create", { metadata: { name: "CI" } }, 'alice created webhook "CI" (generic)'],
    ["webhook_create", { metadata: { name: "CI", provider: "github" } }, 'alice created webhook "CI" (github)'],
    ["webhook_regenerate", { metadata: { name: "CI" } }, 'alice regenerated the URL of webhook "CI"'],
    ["server_update_triggered", { metadata: { fromVersion: "1.2.0" } }, "alice triggered a server update (from v1.2.0)"],
    [
      "server_setting_changed",
      { metadata: { key: "default_join_role_ids", to: "r1,r2" } },
      "alice changed the roles new members get automatically (none → r1,r2)",
    ],
    [
      "server_setting_changed",
      { metadata: { key: "dms_disabled", from: false, to: true } },
      "alice changed a server setting (dms_disabled: false → true)",
    ],
    ["server_setting_changed", { metadata: { key: "x" } }, "alice changed a server setting (x: — → —)"],
    ["channel_rename", { metadata: { from: "a", to: "b" } }, "alice renamed a channel (a → b)"],
    ["channel_group_purge", { metadata: { name: "Old" } }, 'alice permanently purged channel group "Old"'],
    [
      "role_update",
      { metadata: { name: "Mods", changes: { color: { from: "#fff", to: "#000" }, name: { to: "Mods" } } } },
      'alice edited role "Mods" (color: #fff → #000, name: — → Mods)',
    ],
    ["role_update", { metadata: { name: "Mods", changes: "x" } }, 'alice edited role "Mods" ()'],
    [
      "role_permissions_changed",
      { metadata: { roleName: "Mods", added: ["kick_members", "ban_members"], removed: ["manage_server"] } },
      'alice changed permissions on "Mods": +kick_members, ban_members -manage_server',
    ],
    ["role_permissions_changed", { metadata: { roleName: "Mods", added: "x", removed: ["a"] } }, 'alice changed permissions on "Mods": -a'],
    [
      "role_assign",
      { metadata: { roleName: "Mods", viaDefault: true } },
      'alice approved bob, who automatically received the default role "Mods"',
    ],
    ["role_assign", { metadata: { roleName: "Mods" } }, 'alice assigned "Mods" to bob'],
    ["role_unassign", { metadata: { roleName: "Mods" } }, 'alice removed "Mods" from bob'],
    ["banner_remove", {}, "alice removed bob's profile banner"],
    ["profile_update", { target: undefined, metadata: { changes: { username: { from: "a", to: "b" } } } }, "alice updated their profile (username: a → b)"],
    ["nickname_change", { metadata: { from: "x" } }, "alice changed their nickname (x → ?)"],
    ["something_new", { reason: "why" }, "alice — something_new → bob (why)"],
    ["something_new", { target: undefined }, "alice — something_new"],
  ])("%s %j", (activity, extra, expected) => {
    expect(auditLogText(entry(activity, extra))).toBe(expected);
  });

  test("an actor without a user name shows the start of its key", () => {
    expect(auditLogText(entry("leave", { actor: nameless }))).toBe("KEY12345… left the server");
  });

  test("formatChanges of something that is not an object is empty", () => {
    expect(formatChanges(null)).toBe("");
    expect(formatChanges(["a"])).toBe("");
  });

  test("entries from the server are read defensively", () => {
    expect(toAuditEntry({ id: 3, activityName: "kick", actor: { username: "a", publicKey: "k" }, reason: "" })).toEqual({
      id: "3",
      timestamp: "",
      activityName: "kick",
      actor: { username: "a", publicKey: "k" },
    });
    expect(toAuditEntry({ id: 1 })).toBeNull();
  });
});
