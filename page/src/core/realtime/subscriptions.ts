// Screens share one socket per server: subscribing, sending and reconnect listeners.
import { ensureSessionToken } from "../api/signIn";
import { connectServerSocket, teardownServer } from "./connection";
import { installProbeTriggers } from "./probe";
import { links, linkOf, READY, reconnectListeners, type SocketHandler, type SocketRef } from "./servers";

/**
 * Adds a handler (and a socket reference) to a server's socket, connecting when needed.
 * The returned function removes them; the last one to leave closes the socket.
 */
export function subscribeServerSocket(baseUrl: string, handler: SocketHandler, ref?: SocketRef): () => void {
  installProbeTriggers();
  const link = linkOf(baseUrl);
  link.handlers.add(handler);
  if (ref) link.refs.add(ref);
  let active = true;

  const connect = () => {
    if (!active || links.get(baseUrl) !== link) return;
    const socket = connectServerSocket(baseUrl);
    if (ref) ref.current = socket;
  };
  // Take a token first; without one the attempt goes out anyway and its refusal signs in.
  ensureSessionToken(baseUrl).then(connect, connect);

  return () => {
    if (!active) return;
    active = false;
    if (links.get(baseUrl) !== link) return;
    link.handlers.delete(handler);
    if (ref) link.refs.delete(ref);
    if (link.handlers.size === 0) teardownServer(baseUrl);
  };
}

/** Sends when the server's socket is open; false (and nothing queued) otherwise. */
export function sendSocketMessage(baseUrl: string, message: Record<string, unknown>): boolean {
  const socket = links.get(baseUrl)?.socket;
  if (!socket || socket.readyState !== READY.OPEN) return false;
  try {
    socket.send(JSON.stringify(message));
    return true;
  } catch {
    return false;
  }
}

/** Runs after each re-opened socket of the server, never after its first connection. */
export function onSocketReconnect(baseUrl: string, listener: () => void): () => void {
  let set = reconnectListeners.get(baseUrl);
  if (!set) {
    set = new Set();
    reconnectListeners.set(baseUrl, set);
  }
  set.add(listener);
  return () => {
    const current = reconnectListeners.get(baseUrl);
    current?.delete(listener);
    if (current?.size === 0) reconnectListeners.delete(baseUrl);
  };
}
