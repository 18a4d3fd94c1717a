// How a failed send is judged: a permanent refusal drops the outbox entry, anything else is retried.

export class SendError extends Error {
  readonly permanent: boolean;
  constructor(message: string, permanent: boolean) {
    super(message);
    this.name = "SendError";
    this.permanent = permanent;
  }
}

/** 4xx refusals are final, except a request time-out and rate limiting. */
export const isPermanentStatus = (status: number) => status >= 400 && status <= 499 && status !== 408 && status !== 429;

export const TIMED_OUT = "Request timed out";

/** The text of any failure; host commands reject with plain strings. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  return String(error);
}

export const isPermanent = (error: unknown) => error instanceof SendError && error.permanent;

/** The server's `error` text of a refusal, when its body carries one. */
export async function refusalText(response: Response): Promise<string | null> {
  try {
    const body: unknown = await response.json();
    if (body && typeof body === "object" && typeof (body as { error?: unknown }).error === "string") {
      return (body as { error: string }).error;
    }
  } catch {
    // A body that is not JSON carries no text.
  }
  return null;
}
