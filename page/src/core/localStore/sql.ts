// The SQL the page sends to the host for its per-identity cache file.
import { MESSAGE_COLUMNS } from "./rows";

export const SCHEMA_VERSION = 3;

export const CREATE_MESSAGES_SQL = `CREATE TABLE IF NOT EXISTS cached_messages (
  server_url TEXT NOT NULL,
  channel_id TEXT NOT NULL,
  id INTEGER NOT NULL,
  content TEXT NOT NULL,
  sender_id TEXT NOT NULL,
  sender_name TEXT NOT NULL,
  timestamp TEXT NOT NULL,
  deleted_at TEXT,
  edited_at TEXT,
  reactions_json TEXT,
  type TEXT,
  gif_json TEXT,
  reply_to_id INTEGER,
  reply_to_json TEXT,
  embed_json TEXT,
  status TEXT,
  PRIMARY KEY (server_url, channel_id, id)
)`;
export const CREATE_OUTBOX_SQL = `CREATE TABLE IF NOT EXISTS outbox (
  local_id TEXT NOT NULL PRIMARY KEY,
  server_url TEXT NOT NULL,
  channel_id TEXT NOT NULL,
  action_type TEXT NOT NULL,
  payload_json TEXT NOT NULL,
  attempt_count INTEGER NOT NULL DEFAULT 0,
  last_error TEXT,
  created_at TEXT NOT NULL
)`;
export const SET_VERSION_SQL = `PRAGMA user_version = ${SCHEMA_VERSION}`;
// The schema script: what is missing is created, and the version set.
export const SCHEMA_SQL = `${CREATE_MESSAGES_SQL};\n${CREATE_OUTBOX_SQL};\n${SET_VERSION_SQL};`;

export const USER_VERSION_SQL = "PRAGMA user_version";
// The outbox entry's commit is synced; the cache's other commits are not (write-ahead log).
export const SYNC_FULL_SQL = "PRAGMA synchronous = FULL";
export const SYNC_NORMAL_SQL = "PRAGMA synchronous = NORMAL";
export const ADD_EMBED_COLUMN_SQL = "ALTER TABLE cached_messages ADD COLUMN embed_json TEXT";
export const DROP_TABLES_SQL = "DROP TABLE IF EXISTS cached_messages; DROP TABLE IF EXISTS outbox;";
export const DROP_MESSAGES_SQL = "DROP TABLE IF EXISTS cached_messages";
export const DROP_OUTBOX_SQL = "DROP TABLE IF EXISTS outbox";
export const OUTBOX_COLUMNS_SQL = "PRAGMA table_info(outbox)";
export const ALL_OUTBOX_SQL = "SELECT * FROM outbox";

export const SELECT_MESSAGES_SQL =
  "SELECT * FROM cached_messages WHERE server_url = ? AND channel_id = ? ORDER BY timestamp ASC";
export const INSERT_MESSAGE_SQL = `INSERT OR REPLACE INTO cached_messages (${MESSAGE_COLUMNS.join(", ")}) VALUES (${MESSAGE_COLUMNS.map(() => "?").join(", ")})`;
export const DELETE_MESSAGE_SQL = "DELETE FROM cached_messages WHERE server_url = ? AND channel_id = ? AND id = ?";
export const CLEAR_CHANNEL_SQL = "DELETE FROM cached_messages WHERE server_url = ? AND channel_id = ?";
export const patchMessageSql = (assignments: string[]) =>
  `UPDATE cached_messages SET ${assignments.join(", ")} WHERE server_url = ? AND channel_id = ? AND id = ?`;

export const PUT_OUTBOX_SQL =
  "INSERT OR REPLACE INTO outbox (local_id, server_url, channel_id, action_type, payload_json, attempt_count, last_error, created_at) VALUES (?, ?, ?, ?, ?, 0, NULL, ?)";
// Carries attempts and errors over when kept entries are copied into a fresh table.
export const RESTORE_OUTBOX_SQL =
  "INSERT OR REPLACE INTO outbox (local_id, server_url, channel_id, action_type, payload_json, attempt_count, last_error, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
export const LIST_OUTBOX_SQL = "SELECT * FROM outbox WHERE server_url = ? ORDER BY created_at ASC";
export const DELETE_OUTBOX_SQL = "DELETE FROM outbox WHERE local_id = ?";
export const BUMP_OUTBOX_SQL = "UPDATE outbox SET attempt_count = attempt_count + 1, last_error = ? WHERE local_id = ?";
