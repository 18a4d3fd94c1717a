// Opening, retiring and reconnecting a server's one socket.
import { sharedSignIn } from "../api/signIn";
import { currentApiConfig } from "../api/config";
import { rewriteAvatarPaths } from "../api/avatarPaths";
import { journal, shortId } from "../journal/journal";
import { socketAddress } from "./address";
import { setServerReachable } from "./reachability";
import { backoffDelay, wsTiming } from "./timing";
import {
  activeLink,
  clearLinkTimers,
  lives,
  linkOf,
  links,
  READY,
  reconnectListeners,
  stopTimers,
  type ServerLink,
  type SocketMessage,
} from "./servers";

export const HEARTBEAT_FRAME = '{"type":"HEARTBEAT"}';
const RETIRE_GRACE_MS = 3_000;

const isCurrent = (baseUrl: string, socket: WebSocket) => links.get(baseUrl)?.socket === socket;

function sendIfOpen(socket: WebSocket, text: string): void {
  if (socket.readyState === READY.OPEN) socket.send(text);
}

function closeQuietly(socket: WebSocket): void {
  try {
    socket.close(1000);
  } catch {
    // Already closing.
  }
}

/** Marks a socket as retired by the page: its close never reconnects. */
export function markClosedByUs(socket: WebSocket): void {
  const life = lives.get(socket);
  if (life) life.closedByUs = true;
  stopTimers(socket);
}

function onOpen(baseUrl: string, socket: WebSocket): void {
  const life = lives.get(socket);
  if (!life || life.closedByUs || !isCurrent(baseUrl, socket)) return;
  const link = linkOf(baseUrl);
  life.opened = true;
  journal.info("ws.open", { srv: shortId(baseUrl), reconnect: link.openedBefore });
  link.attempts = 0;
  link.lastSeen = Date.now();
  setServerReachable(baseUrl, true);

  const timing = wsTiming();
  sendIfOpen(socket, HEARTBEAT_FRAME);
  life.heartbeat = setInterval(() => sendIfOpen(socket, HEARTBEAT_FRAME), timing.heartbeatMs);
  life.watchdog = setInterval(() => {
    const current = links.get(baseUrl);
    if (!current || current.socket !== socket) return;
    const silentMs = Date.now() - current.lastSeen;
    if (silentMs > wsTiming().deadAfterMs) {
      journal.warn("ws.dead", { srv: shortId(baseUrl), silentS: Math.round(silentMs / 1000) });
      setServerReachable(baseUrl, false);
      replaceSocket(baseUrl);
    }
  }, timing.watchdogMs);

  if (link.openedBefore) {
    for (const listener of [...(reconnectListeners.get(baseUrl) ?? [])]) {
      try {
        listener();
      } catch {
        // A failing screen must not stop the others from reloading.
      }
    }
  }
  link.openedBefore = true;
}

function onFrame(baseUrl: string, socket: WebSocket, data: unknown): void {
  const link = links.get(baseUrl);
  if (!link || link.socket !== socket) return;
  link.lastSeen = Date.now();
  try {
    const message = rewriteAvatarPaths(baseUrl, String(data)) as SocketMessage | null;
    if (!message || typeof message !== "object" || message.type === "HEARTBEAT_ACK") return;
    for (const handler of [...link.handlers]) handler(message);
  } catch {
    // An unreadable frame or a throwing handler costs that frame only; the socket stays up.
  }
}

function onClose(baseUrl: string, socket: WebSocket, code: number): void {
  stopTimers(socket);
  const life = lives.get(socket);
  const byUs = life?.closedByUs ?? false;
  const opened = life?.opened ?? false;
  journal.log(byUs ? "info" : "warn", "ws.close", { srv: shortId(baseUrl), code, opened, byUs });

  const link = links.get(baseUrl);
  if (!link || link.socket !== socket) return;
  link.socket = null;
  if (byUs || code === 1000 || link.handlers.size === 0) return;
  if (opened) {
    setServerReachable(baseUrl, false);
    scheduleReconnect(baseUrl);
  } else {
    // Refused before it opened: most likely a stale token, so sign in afresh first (or join
    // the sign-in already running).
    sharedSignIn(baseUrl)
      .login.catch(() => setServerReachable(baseUrl, false))
      .finally(() => scheduleReconnect(baseUrl));
  }
}

// Without a token the socket waits for the server's sign-in (joining one in flight) and opens
// with the token it gives; a failed sign-in retries with backoff.
function connectWhenSignedIn(baseUrl: string, link: ServerLink): void {
  if (link.awaitingToken) return;
  link.awaitingToken = true;
  sharedSignIn(baseUrl).login.then(
    (token) => {
      link.awaitingToken = false;
      if (activeLink(baseUrl) === link && !link.socket) openSocket(baseUrl, link, token);
    },
    () => {
      link.awaitingToken = false;
      if (activeLink(baseUrl) !== link || link.socket) return;
      setServerReachable(baseUrl, false);
      scheduleReconnect(baseUrl);
    },
  );
}

/**
 * The server's socket when it is connecting or open, else a new one; null while it waits for a
 * sign-in, since a socket never goes out without a token.
 */
export function connectServerSocket(baseUrl: string): WebSocket | null {
  const link = linkOf(baseUrl);
  const existing = link.socket;
  if (existing && (existing.readyState === READY.CONNECTING || existing.readyState === READY.OPEN)) {
    return existing;
  }
  const token = currentApiConfig()?.getSessionToken(baseUrl) ?? null;
  if (!token) {
    connectWhenSignedIn(baseUrl, link);
    return null;
  }
  return openSocket(baseUrl, link, token);
}

function openSocket(baseUrl: string, link: ServerLink, token: string): WebSocket {
  const socket = new WebSocket(socketAddress(baseUrl, token));
  lives.set(socket, { opened: false, heartbeat: null, watchdog: null, closedByUs: false });
  link.socket = socket;
  socket.addEventListener("open", () => onOpen(baseUrl, socket));
  socket.addEventListener("message", (event) => onFrame(baseUrl, socket, (event as MessageEvent).data));
  socket.addEventListener("close", (event) => onClose(baseUrl, socket, (event as CloseEvent).code));
  for (const ref of link.refs) ref.current = socket;
  return socket;
}

export function scheduleReconnect(baseUrl: string): void {
  const link = activeLink(baseUrl);
  if (!link || link.reconnectTimer) return;
  link.attempts += 1;
  const delay = backoffDelay(link.attempts, wsTiming(), Math.random());
  link.reconnectTimer = setTimeout(() => {
    link.reconnectTimer = null;
    if (activeLink(baseUrl) === link) connectServerSocket(baseUrl);
  }, delay);
}

/** A new socket now; the old one is closed once, when the new one opens or after 3 s. */
export function replaceSocket(baseUrl: string): void {
  const link = links.get(baseUrl);
  if (!link) return;
  const old = link.socket;
  link.socket = null;
  clearLinkTimers(link);
  const fresh = connectServerSocket(baseUrl);
  if (!old) return;
  markClosedByUs(old);
  let done = false;
  const closeOld = () => {
    if (done) return;
    done = true;
    clearTimeout(grace);
    fresh?.removeEventListener("open", closeOld);
    closeQuietly(old);
  };
  const grace = setTimeout(closeOld, RETIRE_GRACE_MS);
  fresh?.addEventListener("open", closeOld);
}

/** The last subscriber left: close without reconnecting and forget the server's state. */
export function teardownServer(baseUrl: string): void {
  const link = links.get(baseUrl);
  if (!link) return;
  links.delete(baseUrl);
  setServerReachable(baseUrl, true);
  clearLinkTimers(link);
  if (link.socket) {
    markClosedByUs(link.socket);
    closeQuietly(link.socket);
  }
}
