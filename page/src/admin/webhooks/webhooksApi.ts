// Webhooks: the list, creating one, a new secret URL and deleting.
import { adminRead, adminWrite, type WriteOutcome } from "../adminRequest";

export interface WebhookRecord {
  id: string;
  displayName: string;
  channelId: string;
  provider: string;
  createdByUsername?: string;
  lastUsedAt?: string;
}

export type WebhookList = { hooks: WebhookRecord[]; forbidden: boolean };

export async function listWebhooks(serverUrl: string): Promise<WebhookList> {
  const outcome = await adminRead(serverUrl, "/webhooks");
  if (!outcome.ok) return { hooks: [], forbidden: outcome.status === 403 };
  return { hooks: Array.isArray(outcome.body) ? (outcome.body as WebhookRecord[]) : [], forbidden: false };
}

export const createWebhook = (serverUrl: string, fields: { name: string; channelId: string; provider: string }) =>
  adminWrite(serverUrl, "POST", "/webhooks", fields);
export const newWebhookUrl = (serverUrl: string, id: string) => adminWrite(serverUrl, "PUT", `/webhooks/${encodeURIComponent(id)}/token`);
export const deleteWebhook = (serverUrl: string, id: string) => adminWrite(serverUrl, "DELETE", `/webhooks/${encodeURIComponent(id)}`);

/** The secret URL from an answer carrying `path`, or null. */
export function webhookUrl(serverUrl: string, outcome: WriteOutcome): string | null {
  if (!outcome.ok) return null;
  const path = (outcome.body as { path?: unknown } | null)?.path;
  return typeof path === "string" && path ? serverUrl.replace(/\/+$/, "") + path : null;
}

/** A server on a loopback or private network, which a service on the internet cannot reach. */
export function isPrivateAddress(serverUrl: string): boolean {
  let host: string;
  try {
    host = new URL(serverUrl).hostname.replace(/^\[|\]$/g, "").toLowerCase();
  } catch {
    return false;
  }
  if (host === "localhost" || host === "::1") return true;
  const parts = host.split(".").map(Number);
  if (parts.length !== 4 || parts.some((n) => !Number.isInteger(n) || n < 0 || n > 255)) return false;
  const [a, b] = parts;
  return a === 127 || a === 10 || (a === 192 && b === 168) || (a === 172 && b >= 16 && b <= 31);
}
