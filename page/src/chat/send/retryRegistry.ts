// Temporary id → how to send that message again. A failed message offers "Tap to retry" exactly
// while its registration exists; a success removes it.
import { useSyncExternalStore } from "react";

const retries = new Map<number, () => Promise<string | null>>();
const listeners = new Set<() => void>();

function notify() {
  for (const listener of [...listeners]) listener();
}

export function registerRetry(tempId: number, retry: () => Promise<string | null>): void {
  retries.set(tempId, retry);
  notify();
}

export function unregisterRetry(tempId: number): void {
  if (retries.delete(tempId)) notify();
}

export const hasRetry = (tempId: number) => retries.has(tempId);

/** Sends the message again; null on success, the error text otherwise, null when nothing is registered. */
export async function retryMessage(tempId: number): Promise<string | null> {
  const retry = retries.get(tempId);
  return retry ? retry() : null;
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** Whether the message with this id can be retried by a press. */
export function useRetryAvailable(tempId: number): boolean {
  return useSyncExternalStore(subscribe, () => retries.has(tempId));
}

export function clearRetries(): void {
  retries.clear();
  notify();
}
