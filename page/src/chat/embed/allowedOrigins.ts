// The sites the user agreed to load in embed and watch channels, kept on this device.
import { create } from "zustand";

export const ALLOWED_ORIGINS_KEY = "lumetta-embed-allowed-origins";
export const MAX_ALLOWED_ORIGINS = 100;

export function readAllowedOrigins(storage: Pick<Storage, "getItem"> | null = safeStorage()): string[] {
  try {
    const value = JSON.parse(storage?.getItem(ALLOWED_ORIGINS_KEY) ?? "[]") as unknown;
    return Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === "string") : [];
  } catch {
    return [];
  }
}

/** The list with the origin added last, keeping only the newest 100. */
export const withOrigin = (list: readonly string[], origin: string) =>
  [...list.filter((entry) => entry !== origin), origin].slice(-MAX_ALLOWED_ORIGINS);
export const withoutOrigin = (list: readonly string[], origin: string) => list.filter((entry) => entry !== origin);

function safeStorage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

function persist(list: string[]) {
  try {
    safeStorage()?.setItem(ALLOWED_ORIGINS_KEY, JSON.stringify(list));
  } catch {
    // A full or refused storage only means the question comes again next time.
  }
}

interface AllowedOriginsState {
  origins: string[];
}

const useAllowedStore = create<AllowedOriginsState>()(() => ({ origins: readAllowedOrigins() }));

export function allowOrigin(origin: string): string[] {
  const origins = withOrigin(readAllowedOrigins(), origin);
  persist(origins);
  useAllowedStore.setState({ origins });
  return origins;
}

export function forgetOrigin(origin: string): string[] {
  const origins = withoutOrigin(readAllowedOrigins(), origin);
  persist(origins);
  useAllowedStore.setState({ origins });
  return origins;
}

export const useOriginAllowed = (origin: string | null) => useAllowedStore((s) => origin !== null && s.origins.includes(origin));
