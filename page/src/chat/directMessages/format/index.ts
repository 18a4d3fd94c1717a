// The direct-message format and its fold. Importing this module makes the store clean
// conversations with `storableDmEntries` before it caches them.
import { setDmHistoryCleaner } from "../../../core/store/appStore";
import { storableDmEntries } from "./dmStorage";

setDmHistoryCleaner(storableDmEntries);

export {
  DM_PADDING_SIZES,
  DM_PREFIX,
  MAX_DM_PLAINTEXT_BYTES,
  decodeDmContent,
  encodeDmPayload,
  isDmMessagePlaintext,
  isDmReactionEmoji,
  utf8ByteLength,
  type DmPayload,
} from "./dmPayload";
export { dmRef } from "./dmRef";
export { buildDmTimeline, hasReacted, type DmReaction, type DmTimelineMessage } from "./dmTimeline";
export { storableDmEntries } from "./dmStorage";
export { dmSendBlockedReason, type DmSendBlockedReason } from "./dmSendRule";
