// Local storage "lumetta-identity": the only store in a plain browser; under the desktop
// host a legacy entry that is moved into the key store and then removed.
export const LEGACY_IDENTITY_KEY = "lumetta-identity";

export function readLegacyIdentity(): string | null {
  try {
    return localStorage.getItem(LEGACY_IDENTITY_KEY);
  } catch {
    return null;
  }
}

export function writeLegacyIdentity(text: string): void {
  localStorage.setItem(LEGACY_IDENTITY_KEY, text);
}

export function removeLegacyIdentity(): void {
  try {
    localStorage.removeItem(LEGACY_IDENTITY_KEY);
  } catch {
    // Storage that cannot be reached holds nothing to remove.
  }
}
