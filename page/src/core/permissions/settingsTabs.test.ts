import { describe, expect, test } from "vitest";
import { pickSettingsTab, SETTINGS_PERMISSIONS, visibleSettingsTabs } from "./settingsTabs";

describe("settings tabs", () => {
  test("the permission union in order of first appearance", () => {
    expect(SETTINGS_PERMISSIONS).toEqual([
      "manage_server",
      "manage_webhooks",
      "manage_bots",
      "ban_members",
      "delete_channel",
      "manage_channel_groups",
      "manage_roles",
      "manage_default_roles",
      "view_audit_log",
      "access_log_browser",
    ]);
  });

  test.each<[string[], string[]]>([
    [["access_log_browser"], ["audit-log"]],
    [["ban_members"], ["moderation"]],
    [["manage_server"], ["integrations", "moderation", "notifications", "activity", "channels"]],
    [["manage_roles", "delete_channel"], ["channels", "roles", "members"]],
    [["create_events"], []],
  ])("%j shows %j", (held, tabs) => {
    expect(visibleSettingsTabs(new Set(held))).toEqual(tabs);
  });

  test.each<[string | null, string[], string | null]>([
    ["integrations", ["manage_roles"], "roles"],
    ["members", ["manage_roles"], "members"],
    [null, ["view_audit_log"], "audit-log"],
    ["nonsense", ["manage_server"], "integrations"],
    ["roles", [], null],
  ])("asked for %s with %j gives %s", (requested, held, tab) => {
    expect(pickSettingsTab(requested, new Set(held))).toBe(tab);
  });
});
