import { identityKey, onCacheIdentity } from "../cache/identityScope";
import { apiFetch } from "./apiFetch";

/** A user's profile as the server sends it; the page reads these members. */
export interface UserProfile {
  publicKey?: string;
  username?: string;
  nickname?: string | null;
  pfp?: string | null;
  role?: string | null;
  status?: string | null;
  [member: string]: unknown;
}

/** Storage behind the profile cache: the page's key/value cache. */
export interface UserCacheBinding {
  read: (key: string) => Promise<string | null>;
  write: (key: string, text: string) => void;
}

const PROFILE_TTL_MS = 604_800_000;

// One profile serves every server: keyed by public key alone, for the page's lifetime.
const profiles = new Map<string, UserProfile>();
// Lookups under way, by server and key: every row of a sender asks at once when a page of
// history arrives, and they share one request.
const pending = new Map<string, Promise<UserProfile | null>>();
let userCache: UserCacheBinding | null = null;

/** Installed once by the page's main module; until then only the memory map is used. */
export function installUserCache(binding: UserCacheBinding): void {
  userCache = binding;
}

// Whom an identity looked up is its own business: the stored copies are kept per identity.
const storageKey = (publicKey: string) => identityKey("user", publicKey);
onCacheIdentity(() => {
  profiles.clear();
  pending.clear();
});

function writeStored(publicKey: string, text: string): void {
  const key = storageKey(publicKey);
  if (key !== null) userCache?.write(key, text);
}

async function readStored(publicKey: string, now: number): Promise<UserProfile | null> {
  const key = storageKey(publicKey);
  if (!userCache || key === null) return null;
  const text = await userCache.read(key);
  if (!text) return null;
  let entry: { user?: unknown; cachedAt?: unknown };
  try {
    entry = JSON.parse(text);
  } catch {
    return null;
  }
  const user = entry?.user as UserProfile | null | undefined;
  if (!user || typeof user !== "object" || typeof entry.cachedAt !== "number") return null;
  if (now - entry.cachedAt > PROFILE_TTL_MS) return null;
  if (typeof user.pfp === "string" && user.pfp.startsWith("data:")) return null;
  return user;
}

/** The profile held in memory, without a lookup. */
export const knownUserProfile = (publicKey: string): UserProfile | null => profiles.get(publicKey) ?? null;

/** Memory, then the stored copy of up to 7 days, then the server; null on any failure. */
export function fetchUserProfile(baseUrl: string, publicKey: string): Promise<UserProfile | null> {
  const known = profiles.get(publicKey);
  if (known) return Promise.resolve(known);
  const key = `${baseUrl} ${publicKey}`;
  const running = pending.get(key);
  if (running) return running;
  const lookup = lookUp(baseUrl, publicKey).finally(() => {
    if (pending.get(key) === lookup) pending.delete(key);
  });
  pending.set(key, lookup);
  return lookup;
}

async function lookUp(baseUrl: string, publicKey: string): Promise<UserProfile | null> {
  try {
    const now = Date.now();
    const stored = await readStored(publicKey, now);
    if (stored) {
      profiles.set(publicKey, stored);
      return stored;
    }
    const response = await apiFetch(baseUrl, `/users/${encodeURIComponent(publicKey)}`);
    if (!response.ok) return null;
    const profile = (await response.json()) as UserProfile;
    if (!profile || typeof profile !== "object") return null;
    profiles.set(publicKey, profile);
    try {
      writeStored(publicKey, JSON.stringify({ user: profile, cachedAt: now }));
    } catch {
      // A full or disabled storage only costs a later refetch.
    }
    return profile;
  } catch {
    return null;
  }
}

/** A profile-update event: the next lookup goes to the server. */
export function invalidateUserProfile(publicKey: string): void {
  profiles.delete(publicKey);
  for (const key of pending.keys()) if (key.endsWith(` ${publicKey}`)) pending.delete(key);
  try {
    writeStored(publicKey, "");
  } catch {
    // Ignored like any cache write.
  }
}
