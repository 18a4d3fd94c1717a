// Small persistent values of the page. Storage failures never reach the caller:
// reads answer null, writes are dropped.

function storage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

export function readCacheSync(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeCache(key: string, text: string): void {
  try {
    storage()?.setItem(key, text);
  } catch {
    // Quota or disabled storage: the value simply does not survive a restart.
  }
}

export function hydrateCache(key: string): Promise<string | null> {
  return Promise.resolve(readCacheSync(key));
}

// A value that does not parse as JSON counts as absent.
export function parseCachedJson(text: string | null): unknown {
  if (text === null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

export function readCachedJson(key: string): unknown {
  return parseCachedJson(readCacheSync(key));
}
