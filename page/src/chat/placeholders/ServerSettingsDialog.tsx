// Placeholder for the server settings dialog of the administration work, which replaces it.
import { ModalDialog } from "../../core/widgets";

// Any one of these lets the viewer open the server settings.
export const SETTINGS_PERMISSIONS = [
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
] as const;

export function ServerSettingsDialog(props: { open: boolean; onClose: () => void; serverUrl: string; initialTab?: string | null }) {
  return (
    <ModalDialog
      open={props.open}
      onClose={props.onClose}
      title="Server Settings"
      description="The server's settings tabs (integrations, roles, channels, moderation, audit log) will be here."
    />
  );
}
