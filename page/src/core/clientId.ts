// One random id per installation, kept in the key/value cache.
import { readCacheSync, writeCache } from "./cache/kvCache";

const KEY = "lumetta-client-id";
let made: string | null = null;

function freshId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  const random = Array.from({ length: 10 }, () => Math.floor(Math.random() * 36).toString(36)).join("");
  return `${Date.now().toString(36)}-${random}`;
}

export function getClientId(): string {
  const stored = readCacheSync(KEY);
  if (stored) return stored;
  // Callers before storage works share the one id made for this page.
  made ??= freshId();
  writeCache(KEY, made);
  return made;
}
