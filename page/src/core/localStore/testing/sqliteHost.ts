// Test support: a stand-in for the desktop host's "local_db_*" commands on better-sqlite3, with
// the host's value mappings (JSON parameters to SQL values, rows to JSON objects with sorted keys)
// and its batches (one transaction, the failing statement's index in the error).
import Database from "better-sqlite3";
import type { HostBridgeObject } from "../../hostObject";

type Args = Record<string, unknown>;

function sqlValue(value: unknown): unknown {
  if (value === null) return null;
  if (typeof value === "boolean") return value ? 1 : 0;
  if (typeof value === "number") return Number.isSafeInteger(value) ? BigInt(value) : value;
  if (typeof value === "string") return value;
  throw `unsupported param value: ${JSON.stringify(value)}`;
}

function params(paramsJson: unknown): unknown[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(String(paramsJson));
  } catch (error) {
    throw (error as Error).message;
  }
  if (!Array.isArray(parsed)) throw "invalid type: expected a sequence";
  return parsed.map(sqlValue);
}

function jsonValue(value: unknown): unknown {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value === "bigint") return Number(value);
  if (typeof value === "string" || value === null) return value;
  return null; // BLOB
}

function runOne(statement: Database.Statement, values: unknown[]): void {
  if (statement.reader) throw "Execute returned results - did you mean to call query?";
  statement.run(...values);
}

// The host's text for a batch statement that fails: its index, the count, then the error.
function inBatch<T>(index: number, count: number, work: () => T): T {
  try {
    return work();
  } catch (error) {
    throw `statement ${index} of ${count}: ${typeof error === "string" ? error : (error as Error).message}`;
  }
}

export const NOT_THE_STORED_IDENTITY = "no message cache for this identity: it is not the identity stored on this computer";

export interface SqliteHost {
  host: HostBridgeObject;
  /** The connection of an identity, for building old schemas and looking at the result. */
  database(identity: string): Database.Database;
  /** Every command the page sent, in order. */
  calls: { command: string; args: Args }[];
  /** When set, the one identity whose cache opens (the key store's), as in the host; null: none. */
  storedIdentity?: string | null;
  close(): void;
}

export function createSqliteHost(): SqliteHost {
  const connections = new Map<string, Database.Database>();
  const calls: { command: string; args: Args }[] = [];

  const database = (identity: string) => {
    let db = connections.get(identity);
    if (!db) {
      db = new Database(":memory:");
      connections.set(identity, db);
    }
    return db;
  };

  function run(command: string, args: Args): unknown {
    const stored = fake.storedIdentity;
    if (stored !== undefined && args.identityPublicKey !== stored) throw NOT_THE_STORED_IDENTITY;
    const db = database(String(args.identityPublicKey));
    const sql = String(args.sql);
    if (command === "local_db_exec") {
      db.exec(sql);
      return null;
    }
    if (command === "local_db_run_batch") {
      const list = args.statements as { sql: string; paramsJson: string }[];
      // One transaction: a failing statement undoes the ones before it.
      const prepared = list.map((s, i) => inBatch(i, list.length, () => [db.prepare(s.sql), params(s.paramsJson)] as const));
      db.transaction(() =>
        prepared.forEach(([statement, values], i) => inBatch(i, list.length, () => runOne(statement, values))),
      )();
      return null;
    }
    const values = params(args.paramsJson);
    const statement = db.prepare(sql);
    if (command === "local_db_run") {
      runOne(statement, values);
      return null;
    }
    if (command === "local_db_query") {
      const names = statement.columns().map((c) => c.name);
      return statement
        .raw()
        .all(...values)
        .map((cells) => {
          const row: Record<string, unknown> = {};
          (cells as unknown[]).forEach((cell, i) => {
            row[names[i]] = jsonValue(cell);
          });
          return Object.fromEntries(Object.entries(row).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
        });
    }
    throw `unknown command ${command}`;
  }

  const host: HostBridgeObject = {
    // Like the bridge: answers are JSON round-tripped, failures arrive as plain strings.
    invoke: async (command, args) => {
      calls.push({ command, args });
      try {
        return JSON.parse(JSON.stringify(run(command, args)));
      } catch (error) {
        throw typeof error === "string" ? error : (error as Error).message;
      }
    },
    transformCallback: () => 0,
    unregisterCallback: () => {},
    metadata: { currentWindow: { label: "main" } },
  };

  const fake: SqliteHost = {
    host,
    database,
    calls,
    close: () => connections.forEach((db) => db.close()),
  };
  return fake;
}
