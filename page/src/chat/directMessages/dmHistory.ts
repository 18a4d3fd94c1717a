// A conversation's history: the cached entries first, then the newest page from the relay,
// older pages on request, and the friend's box key when it is still missing.
import { journal } from "../../core/journal";
import { loadCachedDirectMessages, useAppStore, type DmEntry, type Friend } from "../../core/store/appStore";
import { isDmMessagePlaintext } from "./format";
import { fetchFriends } from "../friends/friendsApi";
import { openRelayEntries, type BoxKeys } from "./envelopes";
import { HISTORY_PAGE_SIZE, fetchDmHistory, markReadQuietly } from "./relayApi";

export const MAX_OLDER_PAGES = 10;

export interface HistoryContext extends BoxKeys {
  myKey: string;
}

const friendOf = (key: string): Friend | undefined => useAppStore.getState().friends.find((f) => f.publicKey === key);
const byTime = (a: DmEntry, b: DmEntry) => Date.parse(a.timestamp) - Date.parse(b.timestamp);

/** Shows what the cache holds unless the store already has a fuller conversation. */
export async function applyCachedHistory(friendKey: string): Promise<void> {
  const cached = await loadCachedDirectMessages(friendKey);
  if (cached.length === 0) return;
  const store = useAppStore.getState();
  const held = store.dmCache[friendKey];
  if (!held) {
    store.setDirectMessages(friendKey, cached);
    return;
  }
  if (held.lastFetched !== 0) return;
  const merged = new Map<number, DmEntry>();
  for (const entry of cached) merged.set(entry.id, entry);
  for (const entry of held.messages) merged.set(entry.id, entry);
  store.setDirectMessages(friendKey, [...merged.values()].sort(byTime));
}

/** Opens a conversation; answers whether older pages may exist. */
export async function openConversation(friendKey: string, context: HistoryContext): Promise<boolean> {
  await applyCachedHistory(friendKey);
  const store = useAppStore.getState();
  store.markDmRead(friendKey);
  const friend = friendOf(friendKey);
  if (!friend) return true;
  markReadQuietly(friend.relayServerUrl, friendKey);
  try {
    const page = await fetchDmHistory(friend.relayServerUrl, context.myKey, friendKey);
    const opened = await openRelayEntries(page, context, friendOf(friendKey)?.encryptionPublicKey ?? "");
    useAppStore.getState().setDirectMessages(friendKey, opened);
    return page.length >= HISTORY_PAGE_SIZE;
  } catch {
    // The entries held stay.
    return true;
  }
}

/**
 * Pages backwards from the oldest confirmed entry until a page holds a message, the view
 * closes, or the relay has no more; answers whether older pages may still exist.
 */
export async function loadOlderHistory(friendKey: string, context: HistoryContext, isOpen: () => boolean): Promise<boolean> {
  const friend = friendOf(friendKey);
  const oldest = useAppStore.getState().dmCache[friendKey]?.messages.find((e) => !e.status);
  if (!friend || !oldest) return false;
  const fetched: DmEntry[] = [];
  let cursor = oldest.timestamp;
  let more = true;
  for (let page = 0; page < MAX_OLDER_PAGES; page++) {
    let raw;
    try {
      raw = await fetchDmHistory(friend.relayServerUrl, context.myKey, friendKey, { before: cursor });
    } catch (error) {
      if (page === 0) {
        console.error("Failed to load earlier messages", error);
        journal.warn("dm.older_history_failed", {});
      }
      break;
    }
    const opened = await openRelayEntries(raw, context, friend.encryptionPublicKey);
    fetched.unshift(...opened);
    if (raw.length < HISTORY_PAGE_SIZE) {
      more = false;
      break;
    }
    if (!isOpen() || opened.some((e) => isDmMessagePlaintext(e.content, e.senderId))) break;
    cursor = raw[0]!.timestamp;
  }
  const held = useAppStore.getState().dmCache[friendKey]?.messages ?? [];
  if (held.find((e) => !e.status)?.id !== oldest.id) return more;
  const heldIds = new Set(held.map((e) => e.id));
  useAppStore.getState().setDirectMessages(friendKey, [...fetched.filter((e) => !heldIds.has(e.id)), ...held]);
  return more;
}

/** Asks the relay for a box key the friend did not have yet. */
export async function fetchMissingBoxKey(friendKey: string): Promise<void> {
  const friend = friendOf(friendKey);
  if (!friend || friend.encryptionPublicKey) return;
  try {
    const rows = await fetchFriends(friend.relayServerUrl);
    const key = rows.find((row) => row.publicKey === friendKey)?.encryptionPublicKey;
    const latest = friendOf(friendKey);
    if (key && latest && !latest.encryptionPublicKey) useAppStore.getState().addFriend({ ...latest, encryptionPublicKey: key });
  } catch {
    // Asked again when the friend record changes.
  }
}
