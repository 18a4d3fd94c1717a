// The gate's load at start (and after "Try again").
import { isDesktopHost } from "../../core/hostBridge";
import { loadKeysIntoHost } from "../keys/hostKeys";
import { tryParseIdentity, withoutPrivateKeys, type Identity } from "./identityRecord";
import { BROKEN_ENTRY_TEXTS, BrokenEntryError, loadStoredIdentity, storeIdentity } from "./identityStorage";
import { readLegacyIdentity, removeLegacyIdentity } from "./legacyStore";
import { retryWithBackoff } from "./retryWithBackoff";

export interface LoadOutcome {
  identity: Identity | null;
  // No identity and the key store did not answer: the load-error screen.
  failed: boolean;
  // No identity and the key store's entry cannot be used: what is wrong with it.
  broken?: string;
}

// A damaged entry is not retried: the same text comes back every time.
async function readStoredOnce(): Promise<{ text: string | null } | { broken: string }> {
  try {
    return { text: await loadStoredIdentity() };
  } catch (error) {
    if (error instanceof BrokenEntryError) return { broken: error.message };
    throw error;
  }
}

export function loadIdentity(): Promise<LoadOutcome> {
  return isDesktopHost ? loadUnderHost() : Promise.resolve(loadInBrowser());
}

function loadInBrowser(): LoadOutcome {
  const text = readLegacyIdentity();
  const identity = tryParseIdentity(text);
  if (text !== null && !identity) removeLegacyIdentity();
  return { identity, failed: false };
}

async function loadUnderHost(): Promise<LoadOutcome> {
  let broken: string | undefined;
  try {
    const stored = await retryWithBackoff(readStoredOnce);
    if ("broken" in stored) throw new BrokenEntryError(stored.broken);
    let text = stored.text;
    let migrated = false;
    if (text === null) {
      const legacy = readLegacyIdentity();
      if (legacy === null) return { identity: null, failed: false };
      if (!tryParseIdentity(legacy)) {
        removeLegacyIdentity();
        return { identity: null, failed: false };
      }
      await storeIdentity(legacy);
      text = legacy;
      migrated = true;
    }
    const identity = tryParseIdentity(text);
    if (!identity) throw new BrokenEntryError(BROKEN_ENTRY_TEXTS.incomplete);
    await loadKeysIntoHost(identity);
    // The legacy entry goes only once the key store holds it and the host has the keys.
    if (migrated) removeLegacyIdentity();
    return { identity: withoutPrivateKeys(identity), failed: false };
  } catch (error) {
    if (error instanceof BrokenEntryError) broken = error.message;
    // Nothing was written or replaced; a readable legacy entry keeps the user going, with
    // its keys in the page.
    const legacy = readLegacyIdentity();
    const identity = tryParseIdentity(legacy);
    if (identity) return { identity, failed: false };
    if (legacy !== null) removeLegacyIdentity();
    return broken === undefined ? { identity: null, failed: true } : { identity: null, failed: false, broken };
  }
}
