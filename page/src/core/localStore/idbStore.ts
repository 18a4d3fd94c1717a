// Without the desktop host: confirmed messages in IndexedDB, at most 400 per channel, no outbox.
import { isUnsent, messageToRow, rowToMessage } from "./rows";
import type { CachedMessageRow, StoredMessage } from "./types";
import type { LocalMessageStore } from "./store";

const DB_NAME = "lumetta-message-cache";
const STORE = "messages";
const INDEX = "byChannel";
const CHANNEL_CAP = 400;
const TRIM_TO = 300;

type MessageRecord = CachedMessageRow & { identity: string };

let opening: Promise<IDBDatabase> | null = null;

function openDb(): Promise<IDBDatabase> {
  opening ??= new Promise<IDBDatabase>((resolve, reject) => {
    const request = indexedDB.open(DB_NAME, 1);
    request.onupgradeneeded = () => {
      const store = request.result.createObjectStore(STORE, {
        keyPath: ["identity", "server_url", "channel_id", "id"],
      });
      store.createIndex(INDEX, ["identity", "server_url", "channel_id", "timestamp"], { unique: false });
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error("the message cache is blocked by another tab"));
  }).catch((error) => {
    opening = null;
    throw error;
  });
  return opening;
}

// Every key of one channel: a shorter array sorts before its extensions, and any string or number
// sorts before an array, so [i, s, c] .. [i, s, c, []] spans the channel in both key orders.
const channelRange = (identity: string, server: string, channel: string) =>
  IDBKeyRange.bound([identity, server, channel], [identity, server, channel, []]);

/** Runs `body` in one transaction; settles when the transaction completes. */
async function transact<T>(
  mode: IDBTransactionMode,
  body: (store: IDBObjectStore, done: (value: T) => void) => void,
): Promise<T> {
  const db = await openDb();
  return new Promise<T>((resolve, reject) => {
    const tx = db.transaction(STORE, mode);
    let result: T;
    tx.oncomplete = () => resolve(result);
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error ?? new Error("message cache transaction aborted"));
    body(tx.objectStore(STORE), (value) => {
      result = value;
    });
  });
}

function trimChannel(store: IDBObjectStore, range: IDBKeyRange): void {
  const count = store.index(INDEX).count(range);
  count.onsuccess = () => {
    let surplus = count.result > CHANNEL_CAP ? count.result - TRIM_TO : 0;
    if (surplus === 0) return;
    const cursor = store.index(INDEX).openCursor(range);
    cursor.onsuccess = () => {
      const at = cursor.result;
      if (!at || surplus === 0) return;
      at.delete();
      surplus -= 1;
      at.continue();
    };
  };
}

const record = (identity: string, row: CachedMessageRow): MessageRecord => ({ ...row, identity });

/** Removes every cached message of one identity. */
export async function forgetIdbIdentity(identity: string): Promise<void> {
  if (typeof indexedDB === "undefined") return;
  await transact<void>("readwrite", (store) => {
    store.delete(IDBKeyRange.bound([identity], [identity, []]));
  });
}

export function createIdbStore(): LocalMessageStore {
  const available = () => typeof indexedDB !== "undefined";

  return {
    async loadCachedMessages(identity, server, channel): Promise<StoredMessage[]> {
      if (!available()) return [];
      return transact<StoredMessage[]>("readonly", (store, done) => {
        const request = store.index(INDEX).getAll(channelRange(identity, server, channel));
        request.onsuccess = () => done((request.result as MessageRecord[]).map(rowToMessage));
      });
    },

    async saveCachedMessages(identity, server, channel, messages) {
      if (!available() || messages.length === 0) return;
      await transact<void>("readwrite", (store) => {
        for (const message of messages) {
          if (!isUnsent(message.status)) store.put(record(identity, messageToRow(server, channel, message)));
        }
        trimChannel(store, channelRange(identity, server, channel));
      });
    },

    async replaceCachedMessage(identity, server, channel, oldId, message) {
      if (!available()) return;
      await transact<void>("readwrite", (store) => {
        store.delete([identity, server, channel, oldId]);
        if (!isUnsent(message.status)) store.put(record(identity, messageToRow(server, channel, message)));
      });
    },

    async patchCachedMessage(identity, server, channel, id, patch) {
      if (!available()) return;
      await transact<void>("readwrite", (store) => {
        const key = [identity, server, channel, id];
        const request = store.get(key);
        request.onsuccess = () => {
          const found = request.result as MessageRecord | undefined;
          if (!found) return;
          if (isUnsent(patch.status)) {
            store.delete(key);
            return;
          }
          if (patch.status !== undefined) found.status = patch.status;
          if (patch.deletedAt !== undefined) found.deleted_at = patch.deletedAt;
          if (patch.editedAt !== undefined) found.edited_at = patch.editedAt;
          if (patch.content !== undefined) found.content = patch.content ?? "";
          if (patch.reactions !== undefined) {
            found.reactions_json = patch.reactions === null ? null : JSON.stringify(patch.reactions);
          }
          store.put(found);
        };
      });
    },

    async clearChannelCache(identity, server, channel) {
      if (!available()) return;
      await transact<void>("readwrite", (store) => {
        const cursor = store.index(INDEX).openCursor(channelRange(identity, server, channel));
        cursor.onsuccess = () => {
          const at = cursor.result;
          if (!at) return;
          at.delete();
          at.continue();
        };
      });
    },

    // The outbox needs the host; a browser keeps no queue.
    async putOutboxEntry() {},
    async listOutbox() {
      return [];
    },
    async deleteOutboxEntry() {},
    async bumpOutboxAttempt() {},
  };
}
