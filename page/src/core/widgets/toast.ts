// One toast at a time: a new one replaces the current one and restarts the hide timer.
import { useSyncExternalStore } from "react";

export interface Toast {
  id: number;
  text: string;
}

export const DEFAULT_TOAST_MS = 3_000;

let current: Toast | null = null;
let nextId = 1;
let hideTimer: ReturnType<typeof setTimeout> | null = null;
const subscribers = new Set<() => void>();

function notify() {
  for (const subscriber of [...subscribers]) subscriber();
}

export function showToast(text: string, ms: number = DEFAULT_TOAST_MS) {
  current = { id: nextId++, text };
  if (hideTimer !== null) clearTimeout(hideTimer);
  hideTimer = setTimeout(() => {
    hideTimer = null;
    current = null;
    notify();
  }, ms);
  notify();
}

export function currentToast(): Toast | null {
  return current;
}

export function subscribeToast(subscriber: () => void): () => void {
  subscribers.add(subscriber);
  return () => {
    subscribers.delete(subscriber);
  };
}

export function useToast(): Toast | null {
  return useSyncExternalStore(subscribeToast, currentToast, currentToast);
}
