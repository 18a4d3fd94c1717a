// What the gate and the context do with the identity: load, onboarding's hand-over, the
// profile and list operations, session tokens, the missing box key and logout.
import nacl from "tweetnacl";
import { wipeIdentityCaches } from "../core/cache/identityScope";
import { isDesktopHost } from "../core/hostBridge";
import { forgetLocalMessages } from "../core/localStore";
import { bytesToBase64 } from "./keys/encoding";
import type { Identity, ServerEntry } from "./storage/identityRecord";
import type { GifResult } from "../core/gif";
import * as ops from "./storage/identityChanges";
import { ensureEncryptionKey, wipeIdentity } from "./storage/identityStorage";
import { currentIdentity, useIdentityStore } from "./identityStore";
import { removeLegacyIdentity } from "./storage/legacyStore";
import { loadIdentity } from "./storage/loadIdentity";
import { persistIdentity, persistQuietly } from "./storage/persistIdentity";
import { syncProfileToServers } from "./profileSync";

let loadRunning = false;

export async function runIdentityLoad(): Promise<void> {
  if (loadRunning) return;
  loadRunning = true;
  const store = useIdentityStore.getState();
  store.setPhase("loading");
  try {
    const { identity, failed, broken } = await loadIdentity();
    store.setIdentity(identity);
    if (!identity && broken !== undefined) store.setBroken(broken);
    else store.setPhase(identity ? "ready" : failed ? "failed" : "onboarding");
  } finally {
    loadRunning = false;
  }
}

// A created, imported, received or recovered identity. The application shows only once it
// is stored; on a failure the caller shows the error and the keys stay in the page.
export async function completeOnboarding(identity: Identity): Promise<void> {
  if (identity.privateKeyBytes || identity.encryptionPrivateKeyBytes || !isDesktopHost) {
    await persistIdentity(identity);
  } else {
    // Recovered from the key store: the keys are already safe, only the metadata is written.
    persistQuietly(identity);
  }
  useIdentityStore.getState().setPhase("ready");
}

// Applies a change to the newest identity; answers the result, or null when nothing changed.
function change(update: (identity: Identity) => Identity): Identity | null {
  const identity = currentIdentity();
  if (!identity) return null;
  const next = update(identity);
  if (next === identity) return null;
  persistQuietly(next);
  return next;
}

export function changeUsername(name: string): void {
  const username = name.trim();
  if (!username) return;
  const next = change((identity) => ({ ...identity, username }));
  if (next) syncProfileToServers(next.servers, { username });
}

export function changePfp(pfp: string): void {
  const next = change((identity) => ({ ...identity, pfp }));
  if (next) syncProfileToServers(next.servers, { pfp });
}

export function changeProfile(name: string, pfp?: string): void {
  const username = name.trim();
  if (!username) return;
  const next = change((identity) => (pfp === undefined ? { ...identity, username } : { ...identity, username, pfp }));
  if (next) syncProfileToServers(next.servers, pfp === undefined ? { username } : { username, pfp });
}

export const addServer = (entry: ServerEntry) => void change((identity) => ops.withServerAdded(identity, entry));
export const updateServer = (id: string, fields: Partial<ServerEntry>) =>
  void change((identity) => ops.withServerUpdated(identity, id, fields));
export const deleteServer = (url: string) => void change((identity) => ops.withServerDeleted(identity, url));
export const reorderServers = (servers: ServerEntry[]) =>
  void change((identity) => ops.withServersReordered(identity, servers));
export const changeCaretColor = (color: string) => void change((identity) => ops.withCaretColor(identity, color));
export const addFavGif = (gif: GifResult) => void change((identity) => ops.withFavGifAdded(identity, gif));
export const removeFavGif = (id: string) => void change((identity) => ops.withFavGifRemoved(identity, id));
export const storeSessionToken = (url: string, token: string) =>
  void change((identity) => ops.withSessionToken(identity, url, token));
export const dropSessionToken = (url: string) => void change((identity) => ops.withoutSessionToken(identity, url));

const boxKeyRuns = new Set<string>();

// An identity without a box public key gets a pair; the servers learn the public key.
export async function provideMissingBoxKey(): Promise<void> {
  const identity = currentIdentity();
  if (!identity || identity.encryptionPublicKey || boxKeyRuns.has(identity.publicKey)) return;
  boxKeyRuns.add(identity.publicKey);
  try {
    let next: Identity;
    if (isDesktopHost) {
      const key = await ensureEncryptionKey();
      const latest = currentIdentity();
      if (!key || latest?.publicKey !== identity.publicKey) return;
      next = { ...latest, encryptionPublicKey: key };
    } else {
      const pair = nacl.box.keyPair();
      next = { ...identity, encryptionPublicKey: bytesToBase64(pair.publicKey), encryptionPrivateKeyBytes: pair.secretKey };
    }
    persistQuietly(next);
    syncProfileToServers(next.servers, { encryptionPublicKey: next.encryptionPublicKey });
  } catch {
    // Tried again at the next load.
  } finally {
    boxKeyRuns.delete(identity.publicKey);
  }
}

export async function logout(reload: () => void = () => window.location.reload()): Promise<void> {
  const store = useIdentityStore.getState();
  const publicKey = store.identity?.publicKey ?? null;
  store.setLoggingOut(true);
  try {
    if (isDesktopHost) await wipeIdentity();
    removeLegacyIdentity();
  } catch (error) {
    store.setLoggingOut(false);
    throw error;
  }
  // The identity is gone; what the page kept of it goes too, so the next one starts empty.
  if (publicKey !== null) {
    wipeIdentityCaches(publicKey);
    await forgetLocalMessages(publicKey).catch(() => undefined);
  }
  reload();
}
