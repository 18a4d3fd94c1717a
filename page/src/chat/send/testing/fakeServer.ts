// Test support: a scriptable stand-in for the server's upload and message endpoints, plugged in
// as the send path's fetch, and a message cache on better-sqlite3 behind the fake host.
import { createSqliteHost, type SqliteHost } from "../../../core/localStore/testing/sqliteHost";
import { createSqlStore } from "../../../core/localStore/sqlStore";
import { hostDb } from "../../../core/localStore/hostDb";
import type { LocalMessageStore } from "../../../core/localStore";

/** What the next request to a path gets: a status (with an optional error text), a stall or a network failure. */
export type Scripted =
  | number
  | { status: number; error?: string; body?: unknown }
  | "stall"
  | "network"
  | { hold: Promise<void>; status?: number };

export interface Received {
  path: string;
  body: Record<string, unknown> | FormData;
  signal?: AbortSignal;
}

export interface FakeServer {
  fetch: (baseUrl: string, path: string, init: RequestInit) => Promise<Response>;
  received: Received[];
  posts(): Record<string, unknown>[];
  script(path: string, ...answers: Scripted[]): void;
  /** The most POSTs of one temporary id running at the same time. */
  maxParallelPerTempId(): number;
  nextId: number;
}

const json = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });

export function createFakeServer(): FakeServer {
  const scripts = new Map<string, Scripted[]>();
  const received: Received[] = [];
  const running = new Map<unknown, number>();
  let maxParallel = 0;
  let uploads = 0;

  const server: FakeServer = {
    received,
    nextId: 1000,
    posts: () => received.filter((r) => r.path === "/messages").map((r) => r.body as Record<string, unknown>),
    script(path, ...answers) {
      scripts.set(path, [...(scripts.get(path) ?? []), ...answers]);
    },
    maxParallelPerTempId: () => maxParallel,
    async fetch(_baseUrl, path, init) {
      const body = init.body instanceof FormData ? init.body : (JSON.parse(String(init.body)) as Record<string, unknown>);
      received.push({ path, body, signal: init.signal ?? undefined });
      const tempId = body instanceof FormData ? null : body.tempId;
      running.set(tempId, (running.get(tempId) ?? 0) + 1);
      maxParallel = Math.max(maxParallel, running.get(tempId)!);
      try {
        const answer = scripts.get(path)?.shift() ?? 200;
        if (answer === "network") throw new TypeError("Failed to fetch");
        if (answer === "stall") {
          await new Promise((_resolve, reject) =>
            init.signal?.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError"))),
          );
        }
        let status = 200;
        if (typeof answer === "number") status = answer;
        else if (typeof answer === "object" && "hold" in answer) {
          await answer.hold;
          status = answer.status ?? 200;
        } else if (typeof answer === "object") {
          if (answer.body !== undefined) return json(answer.status, answer.body);
          if (answer.status >= 300) return json(answer.status, answer.error ? { error: answer.error } : {});
          status = answer.status;
        }
        if (status >= 300) return json(status, {});
        if (path === "/upload") {
          uploads += 1;
          return json(200, { url: `/uploads/media/file-${uploads}` });
        }
        const b = body as Record<string, unknown>;
        server.nextId += 1;
        return json(200, {
          id: server.nextId,
          channelId: b.roomId,
          content: b.content,
          senderId: b.userId,
          senderName: b.senderName,
          timestamp: b.timestamp,
          type: b.type ?? "text",
        });
      } finally {
        running.set(tempId, running.get(tempId)! - 1);
      }
    },
  };
  return server;
}

export interface FakeCache {
  host: SqliteHost;
  local: LocalMessageStore;
  outbox(identity: string): { local_id: string; attempt_count: number; last_error: string | null; payload_json: string }[];
  cached(identity: string): { id: number; status: string | null; content: string }[];
}

/** The identity's cache file as the desktop host keeps it. */
export function createFakeCache(): FakeCache {
  const host = createSqliteHost();
  window.__LUMETTA_HOST__ = host.host;
  return {
    host,
    local: createSqlStore(hostDb),
    outbox: (identity) =>
      host.database(identity).prepare("SELECT * FROM outbox ORDER BY created_at").all() as ReturnType<FakeCache["outbox"]>,
    cached: (identity) =>
      host.database(identity).prepare("SELECT id, status, content FROM cached_messages ORDER BY id").all() as ReturnType<
        FakeCache["cached"]
      >,
  };
}
