import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createSqliteHost, NOT_THE_STORED_IDENTITY, type SqliteHost } from "./testing/sqliteHost";
import { createSqlStore } from "./sqlStore";
import { hostDb } from "./hostDb";
import type { CacheableMessage } from "./types";

const ID = "id-key_A";
const S = "https://chat.example";
const C = "general";
let fake: SqliteHost;
let store: ReturnType<typeof createSqlStore>;

beforeEach(() => {
  fake = createSqliteHost();
  window.__LUMETTA_HOST__ = fake.host;
  store = createSqlStore(hostDb);
});
afterEach(() => {
  delete window.__LUMETTA_HOST__;
  fake.close();
});

const msg = (id: number, timestamp: string, extra: Partial<CacheableMessage> = {}): CacheableMessage => ({
  id,
  content: `m${id}`,
  senderId: "key-1",
  senderName: "Ann",
  timestamp,
  ...extra,
});
const sqlSent = () => fake.calls.map((c) => c.args.sql);
const batchesSent = () =>
  fake.calls
    .filter((c) => c.command === "local_db_run_batch")
    .map((c) => (c.args.statements as { sql: string; paramsJson: string }[]).map((s) => ({ sql: s.sql, params: JSON.parse(s.paramsJson) })));
const INSERT =
  "INSERT OR REPLACE INTO cached_messages (server_url, channel_id, id, content, sender_id, sender_name, timestamp, deleted_at, edited_at, reactions_json, type, gif_json, reply_to_id, reply_to_json, embed_json, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const paramsSent = () => fake.calls.map((c) => (c.args.paramsJson === undefined ? undefined : JSON.parse(String(c.args.paramsJson))));
const db = () => fake.database(ID);
const version = () => db().pragma("user_version", { simple: true });
const count = (table: string) => (db().prepare(`SELECT count(*) AS n FROM ${table}`).get() as { n: number }).n;

describe("operations", () => {
  it("round-trips messages in timestamp order with every field", async () => {
    const gif = { gifUrl: "https://g/x.gif", gifFullUrl: "https://g/x-full.gif", gifWidth: 200, gifHeight: 100, gifAltText: "cat" };
    await store.saveCachedMessages(ID, S, C, [
      msg(2, "2024-01-01T00:00:02.000Z", {
        type: "gif",
        ...gif,
        reactions: [{ emoji: "👍", count: 1, users: ["key-1"] }],
        replyToId: 1,
        replyTo: { id: 1, content: "m1" },
        embed: { title: "e" },
        editedAt: "2024-01-02T00:00:00.000Z",
        status: "pending",
      }),
      msg(1, "2024-01-01T00:00:01.000Z", { senderName: undefined }),
    ]);
    const loaded = await store.loadCachedMessages(ID, S, C);
    expect(loaded).toEqual([
      { id: 1, content: "m1", roomId: C, senderId: "key-1", senderName: "", timestamp: "2024-01-01T00:00:01.000Z", reactions: [] },
      {
        id: 2,
        content: "m2",
        roomId: C,
        senderId: "key-1",
        senderName: "Ann",
        timestamp: "2024-01-01T00:00:02.000Z",
        editedAt: "2024-01-02T00:00:00.000Z",
        reactions: [{ emoji: "👍", count: 1, users: ["key-1"] }],
        type: "gif",
        ...gif,
        replyToId: 1,
        replyTo: { id: 1, content: "m1" },
        embed: { title: "e" },
        status: "pending",
      },
    ]);
    expect(loaded[0]).not.toHaveProperty("deletedAt");
    expect(await store.loadCachedMessages(ID, S, "other")).toEqual([]);
  });

  it("sends the exact statements with their parameters in order", async () => {
    await store.ensureLocalSchema(ID);
    fake.calls.length = 0;
    await store.saveCachedMessages(ID, S, C, [msg(5, "t5")]);
    await store.loadCachedMessages(ID, S, C);
    await store.replaceCachedMessage(ID, S, C, 5, msg(6, "t6"));
    await store.clearChannelCache(ID, S, C);
    expect(fake.calls.map((c) => c.command)).toEqual(["local_db_run", "local_db_query", "local_db_run_batch", "local_db_run"]);
    expect(sqlSent()).toEqual([
      INSERT,
      "SELECT * FROM cached_messages WHERE server_url = ? AND channel_id = ? ORDER BY timestamp ASC",
      undefined,
      "DELETE FROM cached_messages WHERE server_url = ? AND channel_id = ?",
    ]);
    // The replacement's delete and insert are one batch.
    expect(batchesSent()).toEqual([
      [
        { sql: "DELETE FROM cached_messages WHERE server_url = ? AND channel_id = ? AND id = ?", params: [S, C, 5] },
        { sql: INSERT, params: [S, C, 6, "m6", "key-1", "Ann", "t6", null, null, null, null, null, null, null, null, null] },
      ],
    ]);
    expect(paramsSent()[0]).toEqual([S, C, 5, "m5", "key-1", "Ann", "t5", null, null, null, null, null, null, null, null, null]);
    expect(count("cached_messages")).toBe(0);
  });

  it("saves a page of history as one command, and a failure half-way leaves none of it", async () => {
    await store.ensureLocalSchema(ID);
    fake.calls.length = 0;
    await store.saveCachedMessages(ID, S, C, [msg(1, "t1"), msg(2, "t2"), msg(3, "t3")]);
    expect(fake.calls.map((c) => c.command)).toEqual(["local_db_run_batch"]);
    expect(batchesSent()[0].map((s) => [s.sql, s.params[2]])).toEqual([
      [INSERT, 1],
      [INSERT, 2],
      [INSERT, 3],
    ]);
    expect(count("cached_messages")).toBe(3);

    // The fourth row has no id, which its NOT NULL column refuses.
    const page = [4, 5, 6, 7, 8].map((id) => msg(id, `t${id}`, id === 7 ? { id: null as unknown as number } : {}));
    await expect(store.saveCachedMessages(ID, S, C, page)).rejects.toMatch(/^statement 3 of 5: NOT NULL/);
    expect(count("cached_messages")).toBe(3);
    // The file takes the next page as usual.
    await store.saveCachedMessages(ID, S, C, [msg(9, "t9"), msg(10, "t10")]);
    expect(count("cached_messages")).toBe(5);
  });

  it("replaces a message all or not at all", async () => {
    await store.saveCachedMessages(ID, S, C, [msg(1, "t1", { status: "pending" })]);
    await expect(store.replaceCachedMessage(ID, S, C, 1, { ...msg(2, "t1"), content: null as never })).rejects.toMatch(
      /^statement 1 of 2: NOT NULL constraint failed: cached_messages.content/,
    );
    expect((await store.loadCachedMessages(ID, S, C)).map((m) => [m.id, m.status])).toEqual([[1, "pending"]]);
  });

  it("keeps another operation out of a page's commit, so a failed page takes no outbox entry along", async () => {
    await store.ensureLocalSchema(ID);
    const broken = [msg(1, "t1"), msg(2, "t2", { id: null as unknown as number })];
    const saving = store.saveCachedMessages(ID, S, C, broken);
    const queued = store.putOutboxEntry(ID, {
      localId: 1700000000000,
      serverUrl: S,
      channelId: C,
      actionType: "send_message",
      payload: { content: "hi" },
      createdAt: "2024-01-01T00:00:00.000Z",
    });
    await expect(saving).rejects.toBeTruthy();
    await queued;
    expect(count("cached_messages")).toBe(0);
    expect(count("outbox")).toBe(1);
  });

  it("syncs the outbox entry's commit before it reports it queued", async () => {
    await store.ensureLocalSchema(ID);
    fake.calls.length = 0;
    await store.putOutboxEntry(ID, {
      localId: 5,
      serverUrl: S,
      channelId: C,
      actionType: "send_message",
      payload: {},
      createdAt: "2024-01-01T00:00:00.000Z",
    });
    expect(sqlSent()).toEqual([
      "PRAGMA synchronous = FULL",
      expect.stringMatching(/^INSERT OR REPLACE INTO outbox/),
      "PRAGMA synchronous = NORMAL",
    ]);
  });

  it("sends nothing for an empty save", async () => {
    await store.saveCachedMessages(ID, S, C, []);
    expect(fake.calls).toEqual([]);
  });

  it("replaces a pending message by its confirmed copy", async () => {
    await store.saveCachedMessages(ID, S, C, [msg(1_700_000_000_000, "t1", { status: "pending" })]);
    await store.replaceCachedMessage(ID, S, C, 1_700_000_000_000, msg(42, "t1"));
    expect((await store.loadCachedMessages(ID, S, C)).map((m) => [m.id, m.status])).toEqual([[42, undefined]]);
  });

  it.each([
    [{ status: "failed" as const }, "UPDATE cached_messages SET status = ? WHERE server_url = ? AND channel_id = ? AND id = ?", ["failed"]],
    [
      { reactions: [{ emoji: "x" }], content: "new", editedAt: "e", deletedAt: null, status: null },
      "UPDATE cached_messages SET status = ?, deleted_at = ?, edited_at = ?, content = ?, reactions_json = ? WHERE server_url = ? AND channel_id = ? AND id = ?",
      [null, null, "e", "new", '[{"emoji":"x"}]'],
    ],
  ])("patches %j with one statement", async (patch, sql, values) => {
    await store.saveCachedMessages(ID, S, C, [msg(1, "t1", { deletedAt: "d", status: "pending" })]);
    fake.calls.length = 0;
    await store.patchCachedMessage(ID, S, C, 1, patch);
    expect(sqlSent()).toEqual([sql]);
    expect(paramsSent()[0]).toEqual([...values, S, C, 1]);
  });

  it("patches the stored columns and sends no SQL for an unknown field", async () => {
    await store.saveCachedMessages(ID, S, C, [msg(1, "t1", { status: "pending" })]);
    await store.patchCachedMessage(ID, S, C, 1, { status: "failed", content: null });
    expect(db().prepare("SELECT status, content FROM cached_messages").get()).toEqual({ status: "failed", content: "" });
    fake.calls.length = 0;
    await store.patchCachedMessage(ID, S, C, 1, { senderName: "x" } as never);
    expect(fake.calls).toEqual([]);
  });

  it("keeps the outbox oldest first and resets a replaced entry", async () => {
    const entry = (localId: number, createdAt: string) => ({
      localId,
      serverUrl: S,
      channelId: C,
      actionType: "send_message",
      payload: { content: `p${localId}`, tempId: localId },
      createdAt,
    });
    await store.putOutboxEntry(ID, entry(2, "2024-01-01T00:00:02.000Z"));
    await store.putOutboxEntry(ID, entry(1, "2024-01-01T00:00:01.000Z"));
    await store.putOutboxEntry(ID, { ...entry(3, "2024-01-01T00:00:03.000Z"), serverUrl: "https://other.example" });
    await store.bumpOutboxAttempt(ID, 2, "HTTP 500");
    await store.bumpOutboxAttempt(ID, "2", "HTTP 502");
    let list = await store.listOutbox(ID, S);
    expect(list.map((e) => [e.localId, e.attemptCount, e.lastError])).toEqual([
      ["1", 0, null],
      ["2", 2, "HTTP 502"],
    ]);
    expect(list[0]).toEqual({
      localId: "1",
      serverUrl: S,
      channelId: C,
      actionType: "send_message",
      payload: { content: "p1", tempId: 1 },
      attemptCount: 0,
      lastError: null,
      createdAt: "2024-01-01T00:00:01.000Z",
    });
    await store.putOutboxEntry(ID, entry(2, "2024-01-01T00:00:02.000Z"));
    await store.deleteOutboxEntry(ID, 1);
    list = await store.listOutbox(ID, S);
    expect(list.map((e) => [e.localId, e.attemptCount, e.lastError])).toEqual([["2", 0, null]]);
    expect(sqlSent()).toContain(
      "INSERT OR REPLACE INTO outbox (local_id, server_url, channel_id, action_type, payload_json, attempt_count, last_error, created_at) VALUES (?, ?, ?, ?, ?, 0, NULL, ?)",
    );
    expect(sqlSent()).toContain("UPDATE outbox SET attempt_count = attempt_count + 1, last_error = ? WHERE local_id = ?");
    expect(sqlSent()).toContain("SELECT * FROM outbox WHERE server_url = ? ORDER BY created_at ASC");
    expect(sqlSent()).toContain("DELETE FROM outbox WHERE local_id = ?");
  });

  it("rejects with the host's error text", async () => {
    await expect(store.saveCachedMessages(ID, S, C, [{ ...msg(1, "t"), content: null as never }])).rejects.toMatch(
      /NOT NULL constraint failed: cached_messages.content/,
    );
  });

  it("loses nothing when the host refuses an identity that is not stored yet, and goes on once it is", async () => {
    fake.storedIdentity = null;
    await expect(store.saveCachedMessages(ID, S, C, [msg(1, "t1"), msg(2, "t2")])).rejects.toBe(NOT_THE_STORED_IDENTITY);
    await expect(store.loadCachedMessages(ID, S, C)).rejects.toBe(NOT_THE_STORED_IDENTITY);
    // Once the key store holds it, the schema is made and the next page is kept.
    fake.storedIdentity = ID;
    await store.saveCachedMessages(ID, S, C, [msg(3, "t3"), msg(4, "t4")]);
    expect((await store.loadCachedMessages(ID, S, C)).map((m) => m.id)).toEqual([3, 4]);
    // A wiped identity: every operation is refused again, none of them throws past its promise.
    fake.storedIdentity = null;
    await expect(store.putOutboxEntry(ID, { localId: 5, serverUrl: S, channelId: C, actionType: "send_message", payload: {}, createdAt: "t5" })).rejects.toBe(
      NOT_THE_STORED_IDENTITY,
    );
    await expect(store.patchCachedMessage(ID, S, C, 3, { status: "failed" })).rejects.toBe(NOT_THE_STORED_IDENTITY);
  });

  it("keeps each identity in its own file", async () => {
    await store.saveCachedMessages(ID, S, C, [msg(1, "t1")]);
    expect(await store.loadCachedMessages("someone-else", S, C)).toEqual([]);
  });
});

describe("schema", () => {
  const V3_COLUMNS = [
    ["server_url", "TEXT", 1, null, 1],
    ["channel_id", "TEXT", 1, null, 2],
    ["id", "INTEGER", 1, null, 3],
    ["content", "TEXT", 1, null, 0],
    ["sender_id", "TEXT", 1, null, 0],
    ["sender_name", "TEXT", 1, null, 0],
    ["timestamp", "TEXT", 1, null, 0],
    ["deleted_at", "TEXT", 0, null, 0],
    ["edited_at", "TEXT", 0, null, 0],
    ["reactions_json", "TEXT", 0, null, 0],
    ["type", "TEXT", 0, null, 0],
    ["gif_json", "TEXT", 0, null, 0],
    ["reply_to_id", "INTEGER", 0, null, 0],
    ["reply_to_json", "TEXT", 0, null, 0],
    ["embed_json", "TEXT", 0, null, 0],
    ["status", "TEXT", 0, null, 0],
  ];
  const OUTBOX_COLUMNS = [
    ["local_id", "TEXT", 1, null, 1],
    ["server_url", "TEXT", 1, null, 0],
    ["channel_id", "TEXT", 1, null, 0],
    ["action_type", "TEXT", 1, null, 0],
    ["payload_json", "TEXT", 1, null, 0],
    ["attempt_count", "INTEGER", 1, "0", 0],
    ["last_error", "TEXT", 0, null, 0],
    ["created_at", "TEXT", 1, null, 0],
  ];
  const columns = (table: string) =>
    (db().pragma(`table_info(${table})`) as { name: string; type: string; notnull: number; dflt_value: string | null; pk: number }[]).map(
      (c) => [c.name, c.type, c.notnull, c.dflt_value, c.pk],
    );

  // The version-2 layout: the version-3 tables without the embed column.
  const V2_SQL = `CREATE TABLE cached_messages (server_url TEXT NOT NULL, channel_id TEXT NOT NULL, id INTEGER NOT NULL,
      content TEXT NOT NULL, sender_id TEXT NOT NULL, sender_name TEXT NOT NULL, timestamp TEXT NOT NULL, deleted_at TEXT,
      edited_at TEXT, reactions_json TEXT, type TEXT, gif_json TEXT, reply_to_id INTEGER, reply_to_json TEXT, status TEXT,
      PRIMARY KEY (server_url, channel_id, id));
    CREATE TABLE outbox (local_id TEXT NOT NULL PRIMARY KEY, server_url TEXT NOT NULL, channel_id TEXT NOT NULL,
      action_type TEXT NOT NULL, payload_json TEXT NOT NULL, attempt_count INTEGER NOT NULL DEFAULT 0, last_error TEXT,
      created_at TEXT NOT NULL);
    INSERT INTO cached_messages VALUES ('${S}', '${C}', 1, 'kept', 'k', 'Ann', 't1', NULL, NULL, NULL, 'text', NULL, NULL, NULL, NULL);
    INSERT INTO outbox VALUES ('7', '${S}', '${C}', 'send_message', '{"content":"unsent"}', 1, 'HTTP 500', 't7');`;

  it("creates version 3 in a new file", async () => {
    await store.ensureLocalSchema(ID);
    expect(version()).toBe(3);
    expect(columns("cached_messages")).toEqual(V3_COLUMNS);
    expect(columns("outbox")).toEqual(OUTBOX_COLUMNS);
    expect(fake.calls.map((c) => [c.command, c.args.sql])).toEqual([
      ["local_db_query", "PRAGMA user_version"],
      ["local_db_exec", "DROP TABLE IF EXISTS cached_messages; DROP TABLE IF EXISTS outbox;"],
      ["local_db_exec", expect.stringMatching(/^CREATE TABLE IF NOT EXISTS cached_messages \([\s\S]*PRAGMA user_version = 3;$/)],
    ]);
  });

  it("runs once per identity and page run", async () => {
    await Promise.all([store.loadCachedMessages(ID, S, C), store.listOutbox(ID, S), store.ensureLocalSchema(ID)]);
    expect(sqlSent().filter((sql) => sql === "PRAGMA user_version")).toHaveLength(1);
  });

  it("adds the embed column to version 2 and keeps its rows", async () => {
    db().exec(V2_SQL + "PRAGMA user_version = 2;");
    await store.ensureLocalSchema(ID);
    expect(version()).toBe(3);
    // The added column comes last; statements name their columns, so the order does not matter.
    const byName = (list: unknown[][]) => [...list].sort((a, b) => String(a[0]).localeCompare(String(b[0])));
    expect(byName(columns("cached_messages"))).toEqual(byName(V3_COLUMNS));
    expect((await store.loadCachedMessages(ID, S, C)).map((m) => m.content)).toEqual(["kept"]);
    expect((await store.listOutbox(ID, S)).map((e) => e.localId)).toEqual(["7"]);
    expect(sqlSent()).toContain("ALTER TABLE cached_messages ADD COLUMN embed_json TEXT");
  });

  it("goes on when the version-2 column is already there", async () => {
    await store.ensureLocalSchema(ID);
    db().pragma("user_version = 2");
    const again = createSqlStore(hostDb);
    await again.ensureLocalSchema(ID);
    expect(version()).toBe(3);
  });

  it("leaves version 3 alone", async () => {
    await store.saveCachedMessages(ID, S, C, [msg(1, "t1")]);
    const reopened = createSqlStore(hostDb);
    fake.calls.length = 0;
    expect(await reopened.loadCachedMessages(ID, S, C)).toHaveLength(1);
    expect(sqlSent().filter((sql) => /DROP|ALTER/.test(String(sql)))).toEqual([]);
  });

  it.each([0, 1])("discards both tables of version %i", async (old) => {
    db().exec(V2_SQL + `PRAGMA user_version = ${old};`);
    await store.ensureLocalSchema(ID);
    expect(version()).toBe(3);
    expect(count("cached_messages")).toBe(0);
    expect(count("outbox")).toBe(0);
    expect(columns("cached_messages")).toEqual(V3_COLUMNS);
  });

  it("drops the messages of a newer version but keeps its readable unsent entries", async () => {
    db().exec(`CREATE TABLE cached_messages (server_url TEXT, channel_id TEXT, id INTEGER, body BLOB);
      INSERT INTO cached_messages VALUES ('${S}', '${C}', 1, x'00');
      CREATE TABLE outbox (local_id TEXT PRIMARY KEY, server_url TEXT, channel_id TEXT, action_type TEXT,
        payload_json TEXT, attempt_count INTEGER, last_error TEXT, created_at TEXT, priority INTEGER);
      INSERT INTO outbox VALUES ('1', '${S}', '${C}', 'send_message', '{"content":"a","n":12345678901234567890}', 3, 'HTTP 503', 't1', 9);
      INSERT INTO outbox VALUES ('2', '${S}', '${C}', 'send_message', 'not json', 0, NULL, 't2', 0);
      INSERT INTO outbox VALUES ('3', '${S}', '${C}', 'send_message', '{}', NULL, NULL, NULL, 0);
      INSERT INTO outbox VALUES ('4', '${S}', '${C}', 'send_message', '{"content":"b"}', NULL, NULL, 't4', 0);
      PRAGMA user_version = 4;`);
    await store.ensureLocalSchema(ID);
    expect(version()).toBe(3);
    expect(columns("cached_messages")).toEqual(V3_COLUMNS);
    expect(columns("outbox")).toEqual(OUTBOX_COLUMNS);
    expect(count("cached_messages")).toBe(0);
    expect(db().prepare("SELECT * FROM outbox ORDER BY local_id").all()).toEqual([
      {
        local_id: "1",
        server_url: S,
        channel_id: C,
        action_type: "send_message",
        payload_json: '{"content":"a","n":12345678901234567890}',
        attempt_count: 3,
        last_error: "HTTP 503",
        created_at: "t1",
      },
      {
        local_id: "4",
        server_url: S,
        channel_id: C,
        action_type: "send_message",
        payload_json: '{"content":"b"}',
        attempt_count: 0,
        last_error: null,
        created_at: "t4",
      },
    ]);
  });

  it("starts empty when a newer outbox lacks what an entry needs", async () => {
    db().exec(`CREATE TABLE outbox (id TEXT PRIMARY KEY, data TEXT); INSERT INTO outbox VALUES ('1', '{}');
      PRAGMA user_version = 7;`);
    await store.ensureLocalSchema(ID);
    expect(version()).toBe(3);
    expect(count("outbox")).toBe(0);
  });

  it("leaves a newer file untouched when carrying the outbox over fails, and tries again later", async () => {
    db().exec(`CREATE TABLE outbox (local_id TEXT PRIMARY KEY, server_url TEXT, channel_id TEXT, action_type TEXT,
        payload_json TEXT, attempt_count INTEGER, last_error TEXT, created_at TEXT);
      INSERT INTO outbox VALUES ('1', '${S}', '${C}', 'send_message', '{}', 0, NULL, 't1');
      PRAGMA user_version = 4;`);
    const invoke = fake.host.invoke;
    let failOnce = true;
    fake.host.invoke = async (command, args) => {
      if (failOnce && command === "local_db_run_batch") {
        failOnce = false;
        // The last statement, a carried entry, fails after the tables were dropped and made anew.
        const statements = [...(args.statements as { sql: string; paramsJson: string }[])];
        statements[statements.length - 1] = { ...statements[statements.length - 1], paramsJson: "[1]" };
        return invoke(command, { ...args, statements });
      }
      return invoke(command, args);
    };
    await expect(store.listOutbox(ID, S)).rejects.toMatch(/^statement 5 of 6: /);
    expect(version()).toBe(4);
    expect(columns("outbox")).toHaveLength(8);
    expect(count("outbox")).toBe(1);
    expect((await store.listOutbox(ID, S)).map((e) => e.localId)).toEqual(["1"]);
    expect(version()).toBe(3);
  });
});
