// The sound cues and settings of the notifications work, where the unread counting finds them.
export { isEveryMessageSoundEnabled, isMentionSoundEnabled, playSound } from "../notifications";
