// Page-wide tables of the real-time connection, one entry per server base URL.

/** One real-time frame: a JSON object with a string "type" and its fields beside it. */
export interface SocketMessage {
  type: string;
  [field: string]: unknown;
}

export type SocketHandler = (message: SocketMessage) => void;

/** A holder that always points at the server's newest socket. */
export interface SocketRef {
  current: WebSocket | null;
}

export interface ServerLink {
  socket: WebSocket | null;
  handlers: Set<SocketHandler>;
  refs: Set<SocketRef>;
  lastSeen: number;
  attempts: number;
  reconnectTimer: ReturnType<typeof setTimeout> | null;
  probeTimer: ReturnType<typeof setTimeout> | null;
  openedBefore: boolean;
  /** A socket waits for the sign-in in flight instead of going out without a token. */
  awaitingToken: boolean;
}

export interface SocketLife {
  opened: boolean;
  heartbeat: ReturnType<typeof setInterval> | null;
  watchdog: ReturnType<typeof setInterval> | null;
  closedByUs: boolean;
}

export const READY = { CONNECTING: 0, OPEN: 1, CLOSING: 2, CLOSED: 3 } as const;

export const links = new Map<string, ServerLink>();

// Kept apart from the links: they outlive a server's last subscriber.
export const reconnectListeners = new Map<string, Set<() => void>>();

export const lives = new WeakMap<WebSocket, SocketLife>();

export function linkOf(baseUrl: string): ServerLink {
  let link = links.get(baseUrl);
  if (!link) {
    link = {
      socket: null,
      handlers: new Set(),
      refs: new Set(),
      lastSeen: 0,
      attempts: 0,
      reconnectTimer: null,
      probeTimer: null,
      openedBefore: false,
      awaitingToken: false,
    };
    links.set(baseUrl, link);
  }
  return link;
}

/** The link of a server that has subscribers, else null. */
export function activeLink(baseUrl: string): ServerLink | null {
  const link = links.get(baseUrl);
  return link && link.handlers.size > 0 ? link : null;
}

export function stopTimers(socket: WebSocket): void {
  const life = lives.get(socket);
  if (!life) return;
  if (life.heartbeat) clearInterval(life.heartbeat);
  if (life.watchdog) clearInterval(life.watchdog);
  life.heartbeat = null;
  life.watchdog = null;
}

export function clearLinkTimers(link: ServerLink): void {
  if (link.reconnectTimer) clearTimeout(link.reconnectTimer);
  if (link.probeTimer) clearTimeout(link.probeTimer);
  link.reconnectTimer = null;
  link.probeTimer = null;
}
