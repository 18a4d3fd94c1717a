// The composers and the attachment rules the message view shares with them.
export { Composer, type ComposerHandle, type ComposerProps, type PickerProps } from "./Composer";
export { DmComposer, type DmComposerProps } from "./DmComposer";
export { useDraftsStore } from "./drafts";
export {
  ACCEPTED_TYPES,
  MAX_ATTACHMENTS,
  MAX_UPLOAD_BYTES,
  MAX_UPLOAD_MB,
  describeRejected,
  sortDroppedFiles,
  type RejectReason,
  type RejectedFile,
} from "./attachments";
export { isFileDrag, useBlockStrayFileDrops, useFileDrop } from "./fileDrop";
export { FileDropOverlay } from "./FileDropOverlay";
export { BotsReadingLine, botsReadingChannel } from "./BotsReadingLine";
export { MAX_MESSAGE_LENGTH } from "./limits";
export type { ComposerBot } from "./mentions";
export { mentionsAsNames } from "./mentionNames";
