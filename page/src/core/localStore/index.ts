import { isDesktopHost } from "../hostBridge";
import { hostDb } from "./hostDb";
import { createIdbStore, forgetIdbIdentity } from "./idbStore";
import { createSqlStore } from "./sqlStore";
import type { LocalMessageStore } from "./store";

const sqlStore = createSqlStore(hostDb);

/** The identity's message cache and outbox: the host's SQLite file, else IndexedDB. */
export const localMessageStore: LocalMessageStore = isDesktopHost ? sqlStore : createIdbStore();

/** Brings the identity's cache file to the current schema (once per page run). */
export function ensureLocalSchema(identity: string): Promise<void> {
  return isDesktopHost ? sqlStore.ensureLocalSchema(identity) : Promise.resolve();
}

/** Logout: the identity's cached messages go (the host removes its cache file itself). */
export function forgetLocalMessages(identity: string): Promise<void> {
  return isDesktopHost ? Promise.resolve() : forgetIdbIdentity(identity);
}

export { createSqlStore } from "./sqlStore";
export { createIdbStore } from "./idbStore";
export { hostDb, type LocalDb } from "./hostDb";
export type { LocalMessageStore } from "./store";
export type * from "./types";
