// The settings this work supplies: the "Notifications" section and the blocked-users dialog.
import { createElement } from "react";
import { provideSettingsContent, provideSettingsSubDialog } from "../settings";
import { BlockedUsersDialog } from "../friends/BlockedUsersDialog";
import { NotificationSettings } from "../notifications/NotificationSettings";

export function provideChatSettings(): () => void {
  const stops = [
    provideSettingsContent("notifications", (props) => createElement(NotificationSettings, { servers: props.servers })),
    provideSettingsSubDialog("blockedUsers", (props) =>
      createElement(BlockedUsersDialog, { open: props.open, onClose: props.onClose, servers: props.identity.servers }),
    ),
  ];
  return () => stops.forEach((stop) => stop());
}
