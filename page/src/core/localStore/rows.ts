// Messages and outbox entries to and from their rows.
import type {
  CacheableMessage,
  CachedMessageRow,
  MessageStatus,
  OutboxEntry,
  OutboxRow,
  StoredMessage,
} from "./types";

export const MESSAGE_COLUMNS = [
  "server_url",
  "channel_id",
  "id",
  "content",
  "sender_id",
  "sender_name",
  "timestamp",
  "deleted_at",
  "edited_at",
  "reactions_json",
  "type",
  "gif_json",
  "reply_to_id",
  "reply_to_json",
  "embed_json",
  "status",
] as const satisfies readonly (keyof CachedMessageRow)[];

const orNull = <T>(value: T | null | undefined): T | null => (value === undefined ? null : value);
const jsonOrNull = (value: unknown): string | null =>
  value === undefined || value === null ? null : JSON.stringify(value);

// A damaged column costs that field, not the whole channel.
function parseOrUndefined(text: string | null): unknown {
  if (text === null || text === undefined) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

export function isUnsent(status: unknown): boolean {
  return status === "pending" || status === "failed";
}

export function messageToRow(serverUrl: string, channelId: string, m: CacheableMessage): CachedMessageRow {
  const hasGif = Boolean(m.gifUrl || m.gifFullUrl || m.gifAltText);
  return {
    server_url: serverUrl,
    channel_id: channelId,
    id: m.id,
    content: m.content,
    sender_id: m.senderId,
    sender_name: m.senderName ?? "",
    timestamp: m.timestamp,
    deleted_at: orNull(m.deletedAt),
    edited_at: orNull(m.editedAt),
    reactions_json: jsonOrNull(m.reactions),
    type: orNull(m.type),
    gif_json: hasGif
      ? JSON.stringify({
          gifUrl: m.gifUrl,
          gifFullUrl: m.gifFullUrl,
          gifWidth: m.gifWidth,
          gifHeight: m.gifHeight,
          gifAltText: m.gifAltText,
        })
      : null,
    reply_to_id: orNull(m.replyToId),
    reply_to_json: jsonOrNull(m.replyTo),
    embed_json: jsonOrNull(m.embed),
    status: orNull(m.status),
  };
}

export const rowValues = (row: CachedMessageRow): unknown[] => MESSAGE_COLUMNS.map((column) => row[column]);

export function rowToMessage(row: CachedMessageRow): StoredMessage {
  const message: StoredMessage = {
    id: row.id,
    content: row.content,
    roomId: row.channel_id,
    senderId: row.sender_id,
    senderName: row.sender_name,
    timestamp: row.timestamp,
    reactions: (parseOrUndefined(row.reactions_json) as unknown[] | undefined) ?? [],
  };
  if (row.deleted_at !== null) message.deletedAt = row.deleted_at;
  if (row.edited_at !== null) message.editedAt = row.edited_at;
  if (row.type !== null) message.type = row.type;
  const gif = parseOrUndefined(row.gif_json);
  if (gif && typeof gif === "object") Object.assign(message, gif);
  if (row.reply_to_id !== null) message.replyToId = row.reply_to_id;
  const replyTo = parseOrUndefined(row.reply_to_json);
  if (replyTo !== undefined) message.replyTo = replyTo;
  const embed = parseOrUndefined(row.embed_json);
  if (embed !== undefined) message.embed = embed;
  if (row.status !== null) message.status = row.status as MessageStatus;
  return message;
}

/** The entry of a row, or null when the row does not read as one (kept, never deleted here). */
export function rowToOutboxEntry(row: Partial<Record<keyof OutboxRow, unknown>>): OutboxEntry | null {
  const texts = [row.server_url, row.channel_id, row.action_type, row.payload_json, row.created_at];
  if (texts.some((value) => typeof value !== "string")) return null;
  if (typeof row.local_id !== "string" && typeof row.local_id !== "number") return null;
  let payload: unknown;
  try {
    payload = JSON.parse(row.payload_json as string);
  } catch {
    return null;
  }
  return {
    localId: String(row.local_id),
    serverUrl: row.server_url as string,
    channelId: row.channel_id as string,
    actionType: row.action_type as string,
    payload,
    attemptCount: Number.isInteger(row.attempt_count) ? (row.attempt_count as number) : 0,
    lastError: typeof row.last_error === "string" ? row.last_error : null,
    createdAt: row.created_at as string,
  };
}
