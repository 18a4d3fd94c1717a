// When the window comes back (network online, focus, visible), check each live socket at once
// instead of waiting for the watchdog.
import { connectServerSocket, HEARTBEAT_FRAME, replaceSocket } from "./connection";
import { links, READY } from "./servers";
import { wsTiming } from "./timing";

export function probeServer(baseUrl: string): void {
  const link = links.get(baseUrl);
  if (!link || link.handlers.size === 0) return;
  const socket = link.socket;
  if (!socket) {
    if (link.reconnectTimer) clearTimeout(link.reconnectTimer);
    link.reconnectTimer = null;
    link.attempts = 0;
    connectServerSocket(baseUrl);
    return;
  }
  if (socket.readyState === READY.CONNECTING) return;
  if (socket.readyState !== READY.OPEN) {
    replaceSocket(baseUrl);
    return;
  }
  const askedAt = Date.now();
  try {
    socket.send(HEARTBEAT_FRAME);
  } catch {
    replaceSocket(baseUrl);
    return;
  }
  if (link.probeTimer) clearTimeout(link.probeTimer);
  link.probeTimer = setTimeout(() => {
    link.probeTimer = null;
    // A frame in the very millisecond of the probe counts as the answer.
    if (links.get(baseUrl) === link && link.socket === socket && link.lastSeen < askedAt) replaceSocket(baseUrl);
  }, wsTiming().probeTimeoutMs);
}

export function probeAllServers(): void {
  for (const baseUrl of [...links.keys()]) probeServer(baseUrl);
}

let installed = false;

/** Installed once per page, on the first subscription. */
export function installProbeTriggers(): void {
  if (installed || typeof window === "undefined") return;
  installed = true;
  window.addEventListener("online", probeAllServers);
  window.addEventListener("focus", probeAllServers);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") probeAllServers();
  });
}
