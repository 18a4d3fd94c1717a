// Drives the outbox flush of every usable server: at once, every 15 s, when the window
// regains focus or the network returns, and when a server's lost connection is back. Only
// where the desktop host keeps an outbox.
import { useEffect, useRef } from "react";
import { onSocketReconnect } from "../../core/realtime";
import { useIdentity } from "../../identity/session";
import type { ServerEntry } from "../../identity";
import { sendDeps } from "./deps";
import { flushOutbox } from "./flushOutbox";
import type { Sender } from "./payload";

export const FLUSH_INTERVAL_MS = 15_000;

export interface OutboxFlusherOptions {
  enabled?: boolean;
  flush?: (sender: Sender, serverUrl: string) => Promise<void>;
}

export function useOutboxFlusher(
  sender: Sender,
  servers: readonly ServerEntry[],
  { enabled = sendDeps().outbox, flush = flushOutbox }: OutboxFlusherOptions = {},
): void {
  const latest = useRef({ sender, flush });
  useEffect(() => {
    latest.current = { sender, flush };
  });
  const urls = servers.filter((s) => !s.pending && !s.kicked).map((s) => s.url);
  // Restart only when the identity or the list of servers really changes.
  const serverList = JSON.stringify(urls);

  useEffect(() => {
    if (!enabled) return;
    const targets: string[] = JSON.parse(serverList);
    const flushAll = () => {
      const { sender: current, flush: run } = latest.current;
      for (const url of targets) void run(current, url).catch(() => undefined);
    };
    flushAll();
    const timer = setInterval(flushAll, FLUSH_INTERVAL_MS);
    const reconnects = targets.map((url) =>
      onSocketReconnect(url, () => {
        const { sender: current, flush: run } = latest.current;
        void run(current, url).catch(() => undefined);
      }),
    );
    window.addEventListener("online", flushAll);
    window.addEventListener("focus", flushAll);
    return () => {
      clearInterval(timer);
      for (const stop of reconnects) stop();
      window.removeEventListener("online", flushAll);
      window.removeEventListener("focus", flushAll);
    };
  }, [enabled, sender.publicKey, serverList]);
}

/** Mounted once by the main screen. */
export function OutboxFlusher(props: OutboxFlusherOptions = {}) {
  const { identity } = useIdentity();
  useOutboxFlusher(identity, identity.servers, props);
  return null;
}
