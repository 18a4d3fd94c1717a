// What the local message store keeps: channel messages and the outbox of unsent ones.

export type MessageStatus = "pending" | "failed";

/** The fields of a chat message that the cache keeps. */
export interface CacheableMessage {
  id: number;
  content: string;
  senderId: string;
  senderName?: string | null;
  timestamp: string;
  deletedAt?: string | null;
  editedAt?: string | null;
  reactions?: unknown[] | null;
  type?: string | null;
  gifUrl?: string | null;
  gifFullUrl?: string | null;
  gifWidth?: number | null;
  gifHeight?: number | null;
  gifAltText?: string | null;
  replyToId?: number | null;
  replyTo?: unknown;
  embed?: unknown;
  status?: MessageStatus | null;
  [other: string]: unknown;
}

/** A message read back from the cache: it carries `roomId`, not `channelId`. */
export interface StoredMessage {
  id: number;
  content: string;
  roomId: string;
  senderId: string;
  senderName: string;
  timestamp: string;
  deletedAt?: string;
  editedAt?: string;
  reactions: unknown[];
  type?: string;
  gifUrl?: string;
  gifFullUrl?: string;
  gifWidth?: number;
  gifHeight?: number;
  gifAltText?: string;
  replyToId?: number;
  replyTo?: unknown;
  embed?: unknown;
  status?: MessageStatus;
}

/** Present members are written; a present null clears the column. */
export type MessagePatch = Partial<Pick<CacheableMessage, "status" | "deletedAt" | "editedAt" | "reactions">> & {
  content?: string | null;
};

/** One row of "cached_messages", columns in table order. */
export interface CachedMessageRow {
  server_url: string;
  channel_id: string;
  id: number;
  content: string;
  sender_id: string;
  sender_name: string;
  timestamp: string;
  deleted_at: string | null;
  edited_at: string | null;
  reactions_json: string | null;
  type: string | null;
  gif_json: string | null;
  reply_to_id: number | null;
  reply_to_json: string | null;
  embed_json: string | null;
  status: string | null;
}

export interface OutboxEntry {
  localId: string;
  serverUrl: string;
  channelId: string;
  actionType: string;
  payload: unknown;
  attemptCount: number;
  lastError: string | null;
  createdAt: string;
}

export type NewOutboxEntry = Omit<OutboxEntry, "attemptCount" | "lastError" | "localId"> & {
  localId: string | number;
};

export interface OutboxRow {
  local_id: string;
  server_url: string;
  channel_id: string;
  action_type: string;
  payload_json: string;
  attempt_count: number;
  last_error: string | null;
  created_at: string;
}
