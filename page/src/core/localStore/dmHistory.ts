// One identity's cached direct-message history. Under the desktop host it lives in the identity's
// own cache file, which the host wipes with the identity; decrypted messages never go to the web
// view's local storage there. Elsewhere local storage holds it under the identity's key.
import { identityKey, writeIdentityCache, cacheIdentity } from "../cache/identityScope";
import { hydrateCache, parseCachedJson } from "../cache/kvCache";
import { isDesktopHost } from "../hostBridge";
import { hostDb } from "./hostDb";

const TABLE_SQL = "CREATE TABLE IF NOT EXISTS dm_history (friend_key TEXT PRIMARY KEY, entries_json TEXT NOT NULL)";
const SAVE_SQL = "INSERT OR REPLACE INTO dm_history (friend_key, entries_json) VALUES (?, ?)";
const LOAD_SQL = "SELECT entries_json FROM dm_history WHERE friend_key = ?";

const tables = new Map<string, Promise<void>>();

function table(identity: string): Promise<void> {
  let made = tables.get(identity);
  if (!made) {
    made = hostDb(identity).exec(TABLE_SQL);
    tables.set(identity, made);
    made.catch(() => tables.delete(identity));
  }
  return made;
}

/** Stores a conversation's entries; failures lose only the cached copy. */
export async function saveDmHistory(friendKey: string, entries: unknown[]): Promise<void> {
  const text = JSON.stringify(entries);
  const identity = cacheIdentity();
  if (identity === null) return;
  if (!isDesktopHost) {
    writeIdentityCache("dm-history", text, friendKey);
    return;
  }
  try {
    await table(identity);
    await hostDb(identity).run(SAVE_SQL, [friendKey, text]);
  } catch {
    // The conversation loads from the relay again.
  }
}

/** The stored entries of a conversation as parsed JSON, or undefined. */
export async function loadDmHistory(friendKey: string): Promise<unknown> {
  const identity = cacheIdentity();
  if (identity === null) return undefined;
  if (!isDesktopHost) {
    const key = identityKey("dm-history", friendKey);
    return key === null ? undefined : parseCachedJson(await hydrateCache(key));
  }
  try {
    await table(identity);
    const rows = await hostDb(identity).query<{ entries_json?: unknown }>(LOAD_SQL, [friendKey]);
    const text = rows[0]?.entries_json;
    return typeof text === "string" ? parseCachedJson(text) : undefined;
  } catch {
    return undefined;
  }
}
