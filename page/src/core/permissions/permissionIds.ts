// The permission ids a community server grants, and the viewer's standing on a server
// as GET /me/permissions answers it. The server computes permissions; the page only reads them.
export const PERMISSION_IDS = [
  "kick_members",
  "ban_members",
  "create_channel",
  "delete_channel",
  "rename_channel",
  "manage_channel_groups",
  "delete_any_message",
  "manage_roles",
  "manage_default_roles",
  "manage_emojis",
  "manage_server",
  "view_join_requests",
  "approve_members",
  "update_server",
  "moderate_voice",
  "moderate_chat",
  "moderate_timeout",
  "view_audit_log",
  "access_log_browser",
  "manage_webhooks",
  "manage_bots",
  "create_events",
  "remove_banners",
  "create_private_text_channel",
  "create_private_voice_channel",
  "manage_channel_access",
] as const;

// Servers may know permissions this page does not; they are kept as plain text.
export type PermissionId = (typeof PERMISSION_IDS)[number] | (string & {});

export type StandingRole = "owner" | "admin" | "member";

export interface PermissionStanding {
  role: StandingRole;
  highestRolePosition: number | null;
  permissions: PermissionId[];
}

export function normalizePermissionStanding(value: unknown): PermissionStanding {
  const source = (typeof value === "object" && value !== null ? value : {}) as Record<string, unknown>;
  const role = source.role === "owner" || source.role === "admin" ? source.role : "member";
  const position = source.highestRolePosition;
  return {
    role,
    highestRolePosition: typeof position === "number" && Number.isFinite(position) ? position : null,
    permissions: Array.isArray(source.permissions)
      ? source.permissions.filter((id): id is string => typeof id === "string")
      : [],
  };
}
