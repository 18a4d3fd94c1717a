// Tells the loaded server that the user is active, so it can mark an idle user away: at most
// one ACTIVITY per 30 s while there was input (or the system reports activity) in the last 60 s.
import { useEffect } from "react";
import { invokeHost, isDesktopHost } from "../../core/hostBridge";
import { onSocketReconnect, sendSocketMessage } from "../../core/realtime";

export const ACTIVE_WINDOW_MS = 60_000;
export const REPORT_SPACING_MS = 30_000;
export const IDLE_CHECK_MS = 5_000;
const INPUT_EVENTS = ["mousemove", "mousedown", "keydown", "wheel", "touchstart", "focus"] as const;

async function systemIdleMs(): Promise<number | null> {
  if (!isDesktopHost) return null;
  try {
    const value = await invokeHost<unknown>("system_idle_ms");
    return typeof value === "number" && Number.isFinite(value) ? value : null;
  } catch {
    return null;
  }
}

export function useActivityHeartbeat(serverUrl: string | null, now: () => number = Date.now): void {
  useEffect(() => {
    if (!serverUrl) return;
    let lastInput = now();
    let lastReport = 0;
    let idle: number | null = null;
    let live = true;
    const check = () => {
      const at = now();
      const active = at - lastInput < ACTIVE_WINDOW_MS || (idle !== null && idle < ACTIVE_WINDOW_MS);
      if (active && at - lastReport >= REPORT_SPACING_MS && sendSocketMessage(serverUrl, { type: "ACTIVITY" })) lastReport = at;
    };
    const onInput = () => {
      lastInput = now();
      check();
    };
    for (const name of INPUT_EVENTS) window.addEventListener(name, onInput, { passive: true });
    const timer = setInterval(() => {
      void systemIdleMs().then((value) => {
        if (!live) return;
        idle = value;
        check();
      });
    }, IDLE_CHECK_MS);
    const stop = onSocketReconnect(serverUrl, () => {
      lastReport = 0;
    });
    return () => {
      live = false;
      for (const name of INPUT_EVENTS) window.removeEventListener(name, onInput);
      clearInterval(timer);
      stop();
    };
  }, [serverUrl, now]);
}
