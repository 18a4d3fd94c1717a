// The bot requests. Refusals keep their body: a 403 may carry the code "bots_disabled".
import { apiFetch } from "../../core/api";

export type BotAnswer = { ok: boolean; status: number | null; body: unknown };

async function send(serverUrl: string, method: string, path: string, body?: unknown): Promise<BotAnswer> {
  try {
    const response = await apiFetch(serverUrl, path, { method, ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
    let parsed: unknown = null;
    try {
      const text = await response.text();
      parsed = text ? JSON.parse(text) : null;
    } catch {
      parsed = null;
    }
    return { ok: response.ok, status: response.status, body: parsed };
  } catch {
    return { ok: false, status: null, body: null };
  }
}

const enc = (id: string) => encodeURIComponent(id);

export const botsApi = {
  list: (serverUrl: string) => send(serverUrl, "GET", "/bots"),
  create: (serverUrl: string, fields: Record<string, unknown>) => send(serverUrl, "POST", "/bots", fields),
  edit: (serverUrl: string, id: string, fields: Record<string, unknown>) => send(serverUrl, "PATCH", `/bots/${enc(id)}`, fields),
  newToken: (serverUrl: string, id: string) => send(serverUrl, "PUT", `/bots/${enc(id)}/token`),
  remove: (serverUrl: string, id: string) => send(serverUrl, "DELETE", `/bots/${enc(id)}`),
  setBotsEnabled: (serverUrl: string, botsEnabled: boolean) => send(serverUrl, "PATCH", "/server-settings", { botsEnabled }),
  settings: (serverUrl: string) => send(serverUrl, "GET", "/server-settings"),
};

export const errorOf = (answer: BotAnswer): string | null => {
  const error = (answer.body as { error?: unknown } | null)?.error;
  return typeof error === "string" && error ? error : null;
};

export const isBotsDisabled = (answer: BotAnswer) => answer.status === 403 && (answer.body as { code?: unknown } | null)?.code === "bots_disabled";

export const tokenOf = (answer: BotAnswer): string | null => {
  const token = (answer.body as { token?: unknown } | null)?.token;
  return typeof token === "string" && token ? token : null;
};
