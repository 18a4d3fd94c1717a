// The gate's load at start (and after "Try again").
import { isDesktopHost } from "../core/hostBridge";
import { loadKeysIntoHost } from "./hostKeys";
import { parseIdentity, tryParseIdentity, withoutPrivateKeys, type Identity } from "./identityRecord";
import { loadStoredIdentity, storeIdentity } from "./identityStorage";
import { readLegacyIdentity, removeLegacyIdentity } from "./legacyStore";
import { retryWithBackoff } from "./retryWithBackoff";

export interface LoadOutcome {
  identity: Identity | null;
  // No identity and the key store did not answer: the load-error screen.
  failed: boolean;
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
  try {
    let text = await retryWithBackoff(loadStoredIdentity);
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
    const identity = parseIdentity(text);
    await loadKeysIntoHost(identity);
    // The legacy entry goes only once the key store holds it and the host has the keys.
    if (migrated) removeLegacyIdentity();
    return { identity: withoutPrivateKeys(identity), failed: false };
  } catch {
    // Nothing was written or replaced; a readable legacy entry keeps the user going, with
    // its keys in the page.
    const legacy = readLegacyIdentity();
    const identity = tryParseIdentity(legacy);
    if (identity) return { identity, failed: false };
    if (legacy !== null) removeLegacyIdentity();
    return { identity: null, failed: true };
  }
}
