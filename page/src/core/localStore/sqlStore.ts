// The store over the host's SQLite file: one command per operation where it can be, each awaited
// in turn; statements that belong together go as one batch, one transaction in the host. An
// identity's operations run one after another.
import type { LocalDb, Statement } from "./hostDb";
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
  SYNC_FULL_SQL,
  SYNC_NORMAL_SQL,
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

  const queues = new Map<string, Promise<unknown>>();
  // Runs `work` after every earlier operation of the identity has settled.
  function serial<T>(identity: string, work: () => Promise<T>): Promise<T> {
    const previous = queues.get(identity) ?? Promise.resolve();
    const next = previous.then(work, work);
    const settled = next.catch(() => undefined);
    queues.set(identity, settled);
    void settled.then(() => {
      if (queues.get(identity) === settled) queues.delete(identity);
    });
    return next;
  }

  const inserts = (server: string, channel: string, messages: CacheableMessage[]): Statement[] =>
    messages.map((message) => ({ sql: INSERT_MESSAGE_SQL, params: rowValues(messageToRow(server, channel, message)) }));

  // A page of history is one command and one commit: a failure half-way leaves none of it.
  async function save(d: LocalDb, server: string, channel: string, messages: CacheableMessage[]) {
    const statements = inserts(server, channel, messages);
    if (statements.length === 1) return d.run(statements[0].sql, statements[0].params);
    await d.batch(statements);
  }

  return {
    ensureLocalSchema,

    loadCachedMessages: (identity, server, channel): Promise<StoredMessage[]> =>
      serial(identity, async () => {
        const rows = await (await db(identity)).query<CachedMessageRow>(SELECT_MESSAGES_SQL, [server, channel]);
        return rows.map(rowToMessage);
      }),

    saveCachedMessages: (identity, server, channel, messages) =>
      serial(identity, async () => {
        if (messages.length === 0) return;
        await save(await db(identity), server, channel, messages);
      }),

    replaceCachedMessage: (identity, server, channel, oldId, message) =>
      serial(identity, async () => {
        await (await db(identity)).batch([
          { sql: DELETE_MESSAGE_SQL, params: [server, channel, oldId] },
          ...inserts(server, channel, [message]),
        ]);
      }),

    patchCachedMessage: (identity, server, channel, id, patch: MessagePatch) =>
      serial(identity, async () => {
        const present = PATCH_COLUMNS.filter(([key]) => patch[key] !== undefined);
        if (present.length === 0) return;
        const d = await db(identity);
        const assignments = present.map(([, column]) => `${column} = ?`);
        const values = present.map(([key]) => patchValue(key, patch[key]));
        await d.run(patchMessageSql(assignments), [...values, server, channel, id]);
      }),

    clearChannelCache: (identity, server, channel) =>
      serial(identity, async () => {
        await (await db(identity)).run(CLEAR_CHANNEL_SQL, [server, channel]);
      }),

    // The entry is on disk (synced) before the send is reported queued; other commits of the
    // cache skip that sync.
    putOutboxEntry: (identity, entry: NewOutboxEntry) =>
      serial(identity, async () => {
        const d = await db(identity);
        await d.run(SYNC_FULL_SQL, []);
        try {
          await d.run(PUT_OUTBOX_SQL, [
            String(entry.localId),
            entry.serverUrl,
            entry.channelId,
            entry.actionType,
            JSON.stringify(entry.payload),
            entry.createdAt,
          ]);
        } finally {
          await d.run(SYNC_NORMAL_SQL, []).catch(() => undefined);
        }
      }),

    listOutbox: (identity, server): Promise<OutboxEntry[]> =>
      serial(identity, async () => {
        const rows = await (await db(identity)).query<Record<string, unknown>>(LIST_OUTBOX_SQL, [server]);
        // A row that does not read stays in the table; it is only left out of the list.
        return rows.map(rowToOutboxEntry).filter((entry): entry is OutboxEntry => entry !== null);
      }),

    deleteOutboxEntry: (identity, localId) =>
      serial(identity, async () => {
        await (await db(identity)).run(DELETE_OUTBOX_SQL, [String(localId)]);
      }),

    bumpOutboxAttempt: (identity, localId, errorText) =>
      serial(identity, async () => {
        await (await db(identity)).run(BUMP_OUTBOX_SQL, [errorText, String(localId)]);
      }),
  };
}
