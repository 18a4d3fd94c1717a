// Stands in for the voice work's installation id: one random id per installation.
import { readCacheSync, writeCache } from "../../core/cache/kvCache";

const KEY = "lumetta-client-id";

function freshId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  const random = Array.from({ length: 10 }, () => Math.floor(Math.random() * 36).toString(36)).join("");
  return `${Date.now().toString(36)}-${random}`;
}

export function getClientId(): string {
  const stored = readCacheSync(KEY);
  if (stored) return stored;
  const id = freshId();
  writeCache(KEY, id);
  return id;
}
