import { useEffect, useRef } from "react";
import { subscribeServerSocket, onSocketReconnect } from "./subscriptions";
import type { SocketMessage, SocketRef } from "./servers";

/** Subscribes the screen to a server's live events for as long as it shows that server. */
export function useServerSocket(
  baseUrl: string | null | undefined,
  handler: (message: SocketMessage) => void,
  socketRef?: SocketRef,
): void {
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });
  useEffect(() => {
    if (!baseUrl) return;
    return subscribeServerSocket(baseUrl, (message) => latest.current(message), socketRef);
  }, [baseUrl, socketRef]);
}

export function useSocketReconnect(baseUrl: string | null | undefined, listener: () => void): void {
  const latest = useRef(listener);
  useEffect(() => {
    latest.current = listener;
  });
  useEffect(() => {
    if (!baseUrl) return;
    return onSocketReconnect(baseUrl, () => latest.current());
  }, [baseUrl]);
}
