// Administration writes and reads. The server is the authority: a refused write carries its
// reason in "error", which the screens show; otherwise each screen has its own sentence.
import { apiFetch } from "../core/api";

export type WriteOutcome =
  | { ok: true; body: unknown }
  // `status` is null when the request never got an answer; `message` is then the failure's text.
  | { ok: false; status: number | null; error: string | null; message: string | null };

async function readBody(response: Response): Promise<unknown> {
  try {
    const text = await response.text();
    return text ? (JSON.parse(text) as unknown) : null;
  } catch {
    return null;
  }
}

function errorOf(body: unknown): string | null {
  if (typeof body !== "object" || body === null) return null;
  const error = (body as { error?: unknown }).error;
  return typeof error === "string" && error.trim() ? error : null;
}

export async function adminWrite(serverUrl: string, method: string, path: string, body?: unknown): Promise<WriteOutcome> {
  let response: Response;
  try {
    response = await apiFetch(serverUrl, path, {
      method,
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    });
  } catch (error) {
    return { ok: false, status: null, error: null, message: error instanceof Error ? error.message : String(error) };
  }
  const answer = await readBody(response);
  const error = errorOf(answer);
  if (response.ok && error === null) return { ok: true, body: answer };
  return { ok: false, status: response.status, error, message: null };
}

/** The refused write's own reason, else the screen's sentence. */
export function refusalText(outcome: WriteOutcome, fallback: string): string {
  return outcome.ok ? "" : (outcome.error ?? fallback);
}

export type ReadOutcome = { ok: true; body: unknown } | { ok: false; status: number | null };

export async function adminRead(serverUrl: string, path: string): Promise<ReadOutcome> {
  try {
    const response = await apiFetch(serverUrl, path);
    if (!response.ok) return { ok: false, status: response.status };
    return { ok: true, body: await response.json() };
  } catch {
    return { ok: false, status: null };
  }
}
