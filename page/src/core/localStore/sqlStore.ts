// The store over the host's SQLite file: one statement per command, each awaited in turn.
import type { LocalDb } from "./hostDb";
import { messageToRow, rowToMessage, rowToOutboxEntry, rowValues } from "./rows";
import { migrateSchema } from "./schema";
import {
  BUMP_OUTBOX_SQL,
  CLEAR_CHANNEL_SQL,
  DELETE_MESSAGE_SQL,
  DELETE_OUTBOX_SQL,
  INSERT_MESSAGE_SQL,
  LIST_OUTBOX_SQL,
  patchMessageSql,
  PUT_OUTBOX_SQL,
  SELECT_MESSAGES_SQL,
} from "./sql";
import type { CacheableMessage, CachedMessageRow, MessagePatch, NewOutboxEntry, OutboxEntry, StoredMessage } from "./types";
import type { LocalMessageStore } from "./store";

// Patchable members, in the order their assignments are written.
const PATCH_COLUMNS = [
  ["status", "status"],
  ["deletedAt", "deleted_at"],
  ["editedAt", "edited_at"],
  ["content", "content"],
  ["reactions", "reactions_json"],
] as const;

function patchValue(key: (typeof PATCH_COLUMNS)[number][0], value: unknown): unknown {
  if (key === "reactions") return value === null ? null : JSON.stringify(value);
  // The column is NOT NULL: a cleared text is stored empty.
  if (key === "content") return value ?? "";
  return value;
}

export function createSqlStore(dbFor: (identity: string) => LocalDb): LocalMessageStore & {
  ensureLocalSchema(identity: string): Promise<void>;
} {
  const schemaReady = new Map<string, Promise<void>>();

  function ensureLocalSchema(identity: string): Promise<void> {
    let ready = schemaReady.get(identity);
    if (!ready) {
      ready = migrateSchema(dbFor(identity));
      schemaReady.set(identity, ready);
      // A failed migration is tried again by the next operation.
      ready.catch(() => {
        if (schemaReady.get(identity) === ready) schemaReady.delete(identity);
      });
    }
    return ready;
  }

  async function db(identity: string): Promise<LocalDb> {
    await ensureLocalSchema(identity);
    return dbFor(identity);
  }

  async function save(d: LocalDb, server: string, channel: string, messages: CacheableMessage[]) {
    for (const message of messages) await d.run(INSERT_MESSAGE_SQL, rowValues(messageToRow(server, channel, message)));
  }

  return {
    ensureLocalSchema,

    async loadCachedMessages(identity, server, channel): Promise<StoredMessage[]> {
      const rows = await (await db(identity)).query<CachedMessageRow>(SELECT_MESSAGES_SQL, [server, channel]);
      return rows.map(rowToMessage);
    },

    async saveCachedMessages(identity, server, channel, messages) {
      if (messages.length === 0) return;
      await save(await db(identity), server, channel, messages);
    },

    async replaceCachedMessage(identity, server, channel, oldId, message) {
      const d = await db(identity);
      await d.run(DELETE_MESSAGE_SQL, [server, channel, oldId]);
      await save(d, server, channel, [message]);
    },

    async patchCachedMessage(identity, server, channel, id, patch: MessagePatch) {
      const present = PATCH_COLUMNS.filter(([key]) => patch[key] !== undefined);
      if (present.length === 0) return;
      const d = await db(identity);
      const assignments = present.map(([, column]) => `${column} = ?`);
      const values = present.map(([key]) => patchValue(key, patch[key]));
      await d.run(patchMessageSql(assignments), [...values, server, channel, id]);
    },

    async clearChannelCache(identity, server, channel) {
      await (await db(identity)).run(CLEAR_CHANNEL_SQL, [server, channel]);
    },

    async putOutboxEntry(identity, entry: NewOutboxEntry) {
      await (await db(identity)).run(PUT_OUTBOX_SQL, [
        String(entry.localId),
        entry.serverUrl,
        entry.channelId,
        entry.actionType,
        JSON.stringify(entry.payload),
        entry.createdAt,
      ]);
    },

    async listOutbox(identity, server): Promise<OutboxEntry[]> {
      const rows = await (await db(identity)).query<Record<string, unknown>>(LIST_OUTBOX_SQL, [server]);
      // A row that does not read stays in the table; it is only left out of the list.
      return rows.map(rowToOutboxEntry).filter((entry): entry is OutboxEntry => entry !== null);
    },

    async deleteOutboxEntry(identity, localId) {
      await (await db(identity)).run(DELETE_OUTBOX_SQL, [String(localId)]);
    },

    async bumpOutboxAttempt(identity, localId, errorText) {
      await (await db(identity)).run(BUMP_OUTBOX_SQL, [errorText, String(localId)]);
    },
  };
}
