// The channel message send path: pending copies, the outbox, uploads, retries and flushing.
export { sendMessage, sendGif, type SendTarget } from "./sendMessage";
export { sendMessageViaOutbox } from "./attempt";
export { uploadAttachment, ATTACHMENT_GONE } from "./uploadAttachment";
export { flushOutbox } from "./flushOutbox";
export { OutboxFlusher, useOutboxFlusher, FLUSH_INTERVAL_MS } from "./OutboxFlusher";
export { useChannelSend, type ChannelSend } from "./useChannelSend";
export { hasRetry, retryMessage, useQueued, useRetryAvailable } from "./retryRegistry";
export { isInFlight } from "./inFlight";
export { isPermanentStatus, SendError } from "./errors";
export { rewriteLinks } from "./linkRewrite";
export type { GifFields, OutgoingAttachment, PayloadAttachment, Sender, SendEntry, SendPayload } from "./payload";
