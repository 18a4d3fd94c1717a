// The notification-preferences store of the notifications work, where the channel list and the
// main screen find it.
export {
  DEFAULT_NOTIFICATION_PREFS,
  channelLevel,
  legacyMutedKey,
  parseNotificationPrefs,
  useMuteTest,
  useNotificationPrefsStore,
  type NotificationLevel,
  type NotificationPrefs,
  type ServerNotificationPrefs,
} from "../notifications/notificationPrefsStore";
