// Whether a server's live connection is down: set when its socket is lost or cannot be opened,
// cleared when one opens, forgotten with the server's last subscriber.
import { useSyncExternalStore } from "react";

const unreachable = new Set<string>();
const listeners = new Set<() => void>();

export function setServerReachable(baseUrl: string, reachable: boolean): void {
  if (reachable === !unreachable.has(baseUrl)) return;
  if (reachable) unreachable.delete(baseUrl);
  else unreachable.add(baseUrl);
  for (const listener of [...listeners]) listener();
}

export const isServerReachable = (baseUrl: string) => !unreachable.has(baseUrl);

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** False while the server's connection is lost and being re-established; true without a server. */
export function useServerReachable(baseUrl: string | null | undefined): boolean {
  return useSyncExternalStore(subscribe, () => !baseUrl || isServerReachable(baseUrl));
}
