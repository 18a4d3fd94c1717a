// The page's caches that hold one identity's data carry that identity's key in their names, so
// another identity on this computer never reads them, and logging out removes them all.
import { writeCache } from "./kvCache";

let current: string | null = null;
const listeners = new Set<(publicKey: string | null) => void>();

export const cacheIdentity = () => current;

/** Sets the identity whose caches are read and written; listeners reload theirs. */
export function setCacheIdentity(publicKey: string | null): void {
  if (publicKey === current) return;
  current = publicKey;
  if (publicKey !== null) removeUnkeyedMessages();
  for (const listener of [...listeners]) listener(publicKey);
}

export function onCacheIdentity(listener: (publicKey: string | null) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** `<name>:<identity>` and any further parts; null while no identity is loaded. */
export function identityKey(name: string, ...parts: string[]): string | null {
  return current === null ? null : [name, current, ...parts].join(":");
}

/** Writes under the identity's key; dropped while no identity is loaded. */
export function writeIdentityCache(name: string, text: string, ...parts: string[]): void {
  const key = identityKey(name, ...parts);
  if (key !== null) writeCache(key, text);
}

// Names written before the caches were keyed by identity, and the unkeyed ones that still hold
// the signed-in user's state. Exact names and name prefixes.
const UNKEYED_NAMES = ["friends-cache", "active-server-url", "collapsed-group-ids", "emoji-cache", "my-status", "lumetta-bug-report-draft"];
const UNKEYED_PREFIXES = ["dm-history:", "user:", "avatar:", "muted_channels_", "hide_muted_channels_"];

function storage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

function removeWhere(match: (key: string) => boolean): void {
  const store = storage();
  if (!store) return;
  try {
    const keys: string[] = [];
    for (let i = 0; i < store.length; i += 1) {
      const key = store.key(i);
      if (key !== null && match(key)) keys.push(key);
    }
    for (const key of keys) store.removeItem(key);
  } catch {
    // Storage that cannot be listed holds nothing of ours.
  }
}

const legacyDirectMessages = (key: string) => key.startsWith("dm-history:") && key.split(":").length === 2;

/** Removes decrypted messages an earlier version kept under names that no identity owns. */
export function removeUnkeyedMessages(): void {
  removeWhere(legacyDirectMessages);
}

/** Logout: every cache of the identity, and the unkeyed state the next identity must not see. */
export function wipeIdentityCaches(publicKey: string): void {
  removeWhere(
    (key) => key.includes(publicKey) || UNKEYED_NAMES.includes(key) || UNKEYED_PREFIXES.some((prefix) => key.startsWith(prefix)),
  );
}
