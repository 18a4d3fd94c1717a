// Sounds and desktop notifications.
export {
  SOUND_CUES,
  isEveryMessageSoundEnabled,
  isMentionSoundEnabled,
  playDmSound,
  playSound,
  setEveryMessageSoundEnabled,
  setMentionSoundEnabled,
  type SoundCue,
} from "../../core/sounds";
export { notificationBody, showDesktopNotification, type DesktopNotice } from "./desktopNotification";
export {
  DEFAULT_NOTIFICATION_PREFS,
  channelLevel,
  everyMessageOn,
  legacyMutedKey,
  parseNotificationPrefs,
  useMuteTest,
  useNotificationPrefsStore,
  type NotificationLevel,
  type NotificationPrefs,
  type ServerNotificationPrefs,
} from "./notificationPrefsStore";
