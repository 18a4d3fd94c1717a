// Brings an identity's cache file to schema version 3.
import type { LocalDb } from "./hostDb";
import { rowToOutboxEntry } from "./rows";
import {
  ADD_EMBED_COLUMN_SQL,
  ALL_OUTBOX_SQL,
  CREATE_MESSAGES_SQL,
  CREATE_OUTBOX_SQL,
  DROP_MESSAGES_SQL,
  DROP_OUTBOX_SQL,
  DROP_TABLES_SQL,
  OUTBOX_COLUMNS_SQL,
  RESTORE_OUTBOX_SQL,
  SCHEMA_SQL,
  SCHEMA_VERSION,
  SET_VERSION_SQL,
  USER_VERSION_SQL,
} from "./sql";
import type { OutboxEntry } from "./types";

const OUTBOX_NEEDS = ["local_id", "server_url", "channel_id", "action_type", "payload_json", "created_at"];

async function userVersion(db: LocalDb): Promise<number> {
  const rows = await db.query<{ user_version?: unknown }>(USER_VERSION_SQL, []);
  const version = rows[0]?.user_version;
  return typeof version === "number" ? version : 0;
}

// The outbox of a newer schema, as far as its rows still read as entries.
async function readableOutbox(db: LocalDb): Promise<{ entry: OutboxEntry; payloadJson: string }[]> {
  const columns = await db.query<{ name?: unknown }>(OUTBOX_COLUMNS_SQL, []);
  const names = new Set(columns.map((c) => c.name));
  if (!OUTBOX_NEEDS.every((name) => names.has(name))) return [];
  const kept = [];
  for (const row of await db.query<Record<string, unknown>>(ALL_OUTBOX_SQL, [])) {
    const entry = rowToOutboxEntry(row);
    // The payload text is copied as it is, so large numbers in it keep every digit.
    if (entry) kept.push({ entry, payloadJson: row.payload_json as string });
  }
  return kept;
}

// A newer schema is discarded, but unsent messages are carried into the fresh outbox, all in one
// batch so that a failure leaves the file as it was.
async function downgradeKeepingOutbox(db: LocalDb): Promise<void> {
  const kept = await readableOutbox(db);
  await db.batch([
    { sql: DROP_MESSAGES_SQL, params: [] },
    { sql: DROP_OUTBOX_SQL, params: [] },
    { sql: CREATE_MESSAGES_SQL, params: [] },
    { sql: CREATE_OUTBOX_SQL, params: [] },
    { sql: SET_VERSION_SQL, params: [] },
    ...kept.map(({ entry: e, payloadJson }) => ({
      sql: RESTORE_OUTBOX_SQL,
      params: [e.localId, e.serverUrl, e.channelId, e.actionType, payloadJson, e.attemptCount, e.lastError, e.createdAt],
    })),
  ]);
}

export async function migrateSchema(db: LocalDb): Promise<void> {
  const version = await userVersion(db);
  if (version === 2) {
    await db.exec(ADD_EMBED_COLUMN_SQL).catch(() => undefined);
  } else if (version > SCHEMA_VERSION) {
    await downgradeKeepingOutbox(db);
  } else if (version !== SCHEMA_VERSION) {
    await db.exec(DROP_TABLES_SQL);
  }
  await db.exec(SCHEMA_SQL);
}
