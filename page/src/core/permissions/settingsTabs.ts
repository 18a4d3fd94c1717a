// The server settings dialog's tabs, in display order, and the permissions of which any one
// shows a tab.
import type { PermissionId } from ".";

export const SETTINGS_TABS = [
  { id: "integrations", label: "Integrations" },
  { id: "webhooks", label: "Webhooks" },
  { id: "bots", label: "Bots" },
  { id: "moderation", label: "Moderation" },
  { id: "notifications", label: "Notifications" },
  { id: "activity", label: "Activity" },
  { id: "channels", label: "Channels" },
  { id: "arrange-channels", label: "Arrange Channels" },
  { id: "roles", label: "Roles" },
  { id: "members", label: "Members & Roles" },
  { id: "default-roles", label: "New Member Roles" },
  { id: "audit-log", label: "Audit Log" },
] as const;

export type SettingsTabId = (typeof SETTINGS_TABS)[number]["id"];

export const TAB_PERMISSIONS: Record<SettingsTabId, readonly PermissionId[]> = {
  integrations: ["manage_server"],
  webhooks: ["manage_webhooks"],
  bots: ["manage_bots"],
  moderation: ["manage_server", "ban_members"],
  notifications: ["manage_server"],
  activity: ["manage_server"],
  channels: ["delete_channel", "manage_channel_groups", "manage_server"],
  "arrange-channels": ["manage_channel_groups"],
  roles: ["manage_roles"],
  members: ["manage_roles"],
  "default-roles": ["manage_default_roles"],
  "audit-log": ["view_audit_log", "access_log_browser"],
};

// Each id once, in order of first appearance in the table.
export const SETTINGS_PERMISSIONS: readonly PermissionId[] = [
  ...new Set(SETTINGS_TABS.flatMap((tab) => TAB_PERMISSIONS[tab.id])),
];

export function tabLabel(id: SettingsTabId): string {
  return SETTINGS_TABS.find((tab) => tab.id === id)?.label ?? id;
}

export function visibleSettingsTabs(held: ReadonlySet<PermissionId>): SettingsTabId[] {
  return SETTINGS_TABS.filter((tab) => TAB_PERMISSIONS[tab.id].some((p) => held.has(p))).map((tab) => tab.id);
}

export function pickSettingsTab(requested: string | null | undefined, held: ReadonlySet<PermissionId>): SettingsTabId | null {
  const visible = visibleSettingsTabs(held);
  const wanted = visible.find((id) => id === requested);
  return wanted ?? visible[0] ?? null;
}

export function holdsAnySettingsPermission(held: ReadonlySet<PermissionId> | readonly PermissionId[]): boolean {
  const set = held instanceof Set ? held : new Set(held as readonly PermissionId[]);
  return SETTINGS_PERMISSIONS.some((p) => set.has(p));
}
