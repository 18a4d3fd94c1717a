// What each permission is called in the administration screens, in the order they are listed.
import type { PermissionId } from "./permissionIds";

export const PERMISSION_LABELS: ReadonlyArray<readonly [PermissionId, string]> = [
  ["kick_members", "Kick Members"],
  ["ban_members", "Ban Members"],
  ["create_channel", "Create Channels"],
  ["delete_channel", "Delete Channels"],
  ["rename_channel", "Rename Channels"],
  ["manage_channel_groups", "Manage Channel Groups"],
  ["delete_any_message", "Delete Any Message"],
  ["manage_roles", "Manage Roles"],
  ["manage_default_roles", "Manage Default Roles for New Members"],
  ["manage_emojis", "Manage Emojis"],
  ["manage_server", "Server Settings & Permanent Deletion"],
  ["view_join_requests", "View Join Requests"],
  ["approve_members", "Approve Members"],
  ["update_server", "Update & Restart Server"],
  ["moderate_voice", "Voice Moderation"],
  ["moderate_chat", "Chat Moderation"],
  ["moderate_timeout", "Timeout Members"],
  ["view_audit_log", "View Audit Log"],
  ["access_log_browser", "Access Log Browser (Desktop)"],
  ["manage_webhooks", "Manage Webhooks"],
  ["manage_bots", "Manage Bots"],
  ["create_events", "Create Events"],
  ["remove_banners", "Remove Profile Banners"],
  ["create_private_text_channel", "Create Private Text Channels"],
  ["create_private_voice_channel", "Create Private Voice Channels"],
  ["manage_channel_access", "Manage Channel Access"],
];

const LABELS = new Map<string, string>(PERMISSION_LABELS);

// A permission this page does not know is shown by its id.
export function permissionLabel(id: PermissionId): string {
  return LABELS.get(id) ?? id;
}
