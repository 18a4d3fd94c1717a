// The settings this work supplies: the "Notifications" and "Privacy" sections (the catalogue
// shows the latter only where the host reports Windows) and the blocked-users dialog.
import { createElement } from "react";
import { provideSettingsContent, provideSettingsSubDialog } from "../settings";
import { BlockedUsersDialog } from "../friends/BlockedUsersDialog";
import { NotificationSettings } from "../notifications/NotificationSettings";
import { PrivacySettings } from "../presence/PrivacySettings";

export function provideChatSettings(): () => void {
  const stops = [
    provideSettingsContent("notifications", (props) => createElement(NotificationSettings, { servers: props.servers })),
    provideSettingsContent("privacy", (props) => createElement(PrivacySettings, { servers: props.servers })),
    provideSettingsSubDialog("blockedUsers", (props) =>
      createElement(BlockedUsersDialog, { open: props.open, onClose: props.onClose, servers: props.identity.servers }),
    ),
  ];
  return () => stops.forEach((stop) => stop());
}
