// The settings this work supplies: the "Notifications" and "Privacy" sections (the catalogue
// shows the latter only where the host reports Windows) and the blocked-users dialog.
import { createElement, lazy, Suspense, type ReactNode } from "react";
import { provideSettingsContent, provideSettingsSubDialog } from "../settings";

// Each loads with the settings that show it.
const BlockedUsersDialog = lazy(() => import("../friends/BlockedUsersDialog").then((m) => ({ default: m.BlockedUsersDialog })));
const NotificationSettings = lazy(() => import("../notifications/NotificationSettings").then((m) => ({ default: m.NotificationSettings })));
const PrivacySettings = lazy(() => import("../presence/PrivacySettings").then((m) => ({ default: m.PrivacySettings })));

const waiting = (element: ReactNode) => createElement(Suspense, { fallback: null }, element);

export function provideChatSettings(): () => void {
  const stops = [
    provideSettingsContent("notifications", (props) => waiting(createElement(NotificationSettings, { servers: props.servers }))),
    provideSettingsContent("privacy", (props) => waiting(createElement(PrivacySettings, { servers: props.servers }))),
    provideSettingsSubDialog("blockedUsers", (props) =>
      waiting(createElement(BlockedUsersDialog, { open: props.open, onClose: props.onClose, servers: props.identity.servers })),
    ),
  ];
  return () => stops.forEach((stop) => stop());
}
