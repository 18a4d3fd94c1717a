// The embed and watch channel calls. Outcomes instead of throws, so each caller words its own failure.
import { apiFetch } from "../../core/api";

export type CallOutcome<T> = { ok: true; value: T } | { ok: false; error: string | null; unreachable: boolean };

export async function channelCall<T>(serverUrl: string, path: string, init: RequestInit, read: (body: unknown) => T | null): Promise<CallOutcome<T>> {
  let response: Response;
  try {
    response = await apiFetch(serverUrl, path, init);
  } catch {
    return { ok: false, error: null, unreachable: true };
  }
  let body: unknown = null;
  try {
    const text = await response.text();
    body = text ? JSON.parse(text) : null;
  } catch {
    body = null;
  }
  if (!response.ok) {
    const error = (body as { error?: unknown } | null)?.error;
    return { ok: false, error: typeof error === "string" && error.trim() ? error : null, unreachable: false };
  }
  const value = read(body);
  return value === null ? { ok: false, error: null, unreachable: false } : { ok: true, value };
}

export const outcomeText = (outcome: { error: string | null; unreachable: boolean }, fallback: string) =>
  outcome.unreachable ? "The server could not be reached." : (outcome.error ?? fallback);

const embedPath = (channelId: string) => `/channels/${encodeURIComponent(channelId)}/embed`;
const record = (body: unknown) => (typeof body === "object" && body !== null ? (body as Record<string, unknown>) : null);

export const embedApi = {
  load: (serverUrl: string, channelId: string) =>
    channelCall(serverUrl, embedPath(channelId), {}, (body) => {
      const source = record(body);
      return source ? { url: typeof source.url === "string" ? source.url : "", canEdit: source.canEdit === true } : null;
    }),
  setUrl: (serverUrl: string, channelId: string, url: string) =>
    channelCall(serverUrl, embedPath(channelId), { method: "PUT", body: JSON.stringify({ url }) }, (body) => {
      const source = record(body);
      return source ? { url: typeof source.url === "string" ? source.url : url } : { url };
    }),
};

export const SET_URL_FAILED = "The address could not be changed.";
