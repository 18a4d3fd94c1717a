// Temporary id → how to send that message again. A failed message offers a retry exactly
// while its registration exists; a success removes it. Apart from that, the messages whose
// failure left them in the outbox, which sends them by itself later: they are queued, not lost.
import { useSyncExternalStore } from "react";

const retries = new Map<number, () => Promise<string | null>>();
const queued = new Set<number>();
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

/** Whether the outbox still holds the message after its last failure. */
export function setQueued(tempId: number, waiting: boolean): void {
  if (waiting === queued.has(tempId)) return;
  if (waiting) queued.add(tempId);
  else queued.delete(tempId);
  notify();
}

export const isQueued = (tempId: number) => queued.has(tempId);

export function useQueued(tempId: number): boolean {
  return useSyncExternalStore(subscribe, () => queued.has(tempId));
}

export function clearRetries(): void {
  retries.clear();
  queued.clear();
  notify();
}
