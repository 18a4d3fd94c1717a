// What the page logs is cleaned here first: tokens, keys, secrets and personal paths
// never reach the journal, and no value can make logging throw.

// Every bot token the community server issues begins with this text.
export const BOT_TOKEN_PREFIX = "lmbot_";

const BEARER = /bearer\s+[A-Za-z0-9._~+/=-]+/gi;
const BOT_TOKEN = new RegExp(`${BOT_TOKEN_PREFIX}[A-Za-z0-9._-]+`, "g");
const SECRET_PARAM = /([?&;])([A-Za-z_]*token|key|auth|session|sig|signature|secret|password)=[^&\s"']*/gi;
const USER_PATH = /([A-Za-z]:[\\/]+Users[\\/]+)[^\\/\s"']+/gi;
const LONG_RUN = /[A-Za-z0-9+/_-]{40,}={0,2}/g;
const SENSITIVE_KEY = /token|secret|password|passphrase|private|authorization|cookie|signature|session|api[-_]?key/i;

const MAX_ARRAY = 20;
const MAX_KEYS = 30;
const MAX_DEPTH = 4;

export function redactText(text: string, max = 300): string {
  let out = String(text)
    .replace(BEARER, "Bearer [redacted]")
    .replace(BOT_TOKEN, "[redacted]")
    .replace(SECRET_PARAM, "$1$2=[redacted]")
    .replace(USER_PATH, "$1[user]")
    .replace(LONG_RUN, "[redacted]");
  if (out.length > max) out = out.slice(0, max) + "…";
  return out;
}

export function isSensitiveKey(key: string): boolean {
  return SENSITIVE_KEY.test(key);
}

// Objects made here are already clean; sanitising them again must not cut their longer
// texts (stacks keep 800 characters, console lines 500) down to the common 300.
const cleaned = new WeakSet<object>();

export function markClean<T extends object>(value: T): T {
  cleaned.add(value);
  return value;
}

export type ErrorInfo = { name?: string; message?: string; stack?: string; code?: string | number };

export function errorInfo(value: unknown): ErrorInfo {
  try {
    if (value instanceof Error) {
      const info: ErrorInfo = { name: value.name, message: redactText(String(value.message)) };
      if (value.stack) info.stack = redactText(value.stack, 800);
      return markClean(info);
    }
    if (typeof value === "object" && value !== null) {
      const source = value as Record<string, unknown>;
      const info: ErrorInfo = {};
      if (typeof source.name === "string") info.name = source.name;
      if (typeof source.message === "string") info.message = redactText(source.message);
      if (typeof source.code === "string") info.code = redactText(source.code);
      else if (typeof source.code === "number") info.code = source.code;
      return markClean(info);
    }
    return markClean({ message: redactText(String(value)) });
  } catch {
    return markClean({ message: "[unreadable]" });
  }
}

export function sanitize(value: unknown, depth = 0): unknown {
  if (value === null || value === undefined) return undefined;
  switch (typeof value) {
    case "string":
      return redactText(value);
    case "number":
      return Number.isFinite(value) ? value : String(value);
    case "boolean":
      return value;
    case "bigint":
      return value.toString();
    case "object":
      break;
    default:
      return `[${typeof value}]`;
  }
  try {
    return sanitizeObject(value, depth);
  } catch {
    // Revoked proxies and hostile getters: the value is unreadable, logging goes on.
    return "[unreadable]";
  }
}

function sanitizeObject(value: object, depth: number): unknown {
  if (cleaned.has(value)) return value;
  if (value instanceof Error) return errorInfo(value);
  if (depth >= MAX_DEPTH) return "[nested]";
  if (Array.isArray(value)) {
    return value.slice(0, MAX_ARRAY).map((item) => sanitize(item, depth + 1));
  }
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(value).slice(0, MAX_KEYS)) {
    if (isSensitiveKey(key)) {
      out[key] = "[redacted]";
      continue;
    }
    let item: unknown;
    try {
      item = (value as Record<string, unknown>)[key];
    } catch {
      item = "[unreadable]";
    }
    const clean = sanitize(item, depth + 1);
    if (clean !== undefined) out[key] = clean;
  }
  return out;
}

// FNV-1a over UTF-16 code units: names a server in log data without its address.
export function shortId(text: string): string {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash.toString(16).padStart(8, "0").slice(0, 6);
}
