// Presence: statuses, the own-status picker, and what people are doing.
export { PresenceDot } from "./PresenceDot";
export { StatusPicker } from "./StatusPicker";
export { ActivityLines } from "./ActivityLines";
export { chooseStatus, fetchOwnStatus } from "./ownStatus";
export { STATUS_OPTIONS, isPresenceStatus, readMyStatus, statusColour, statusLabel, type PresenceStatus } from "./statuses";
export * from "./activities";
export { useActivityStore, parseActivityPrefs, parseLocalActivity, type ActivityPrefs, type LocalActivitySettings, type SharingNow } from "./activityStore";
export { detectActivity, hostReportsWindows, type ActivityWants } from "./detectActivity";
export { createSharingLoop, type SharingDeps } from "./sharingLoop";
export { useActivitySharing } from "./useActivitySharing";
