// Which engine places calls in this window: the web platform's WebRTC through the call client
// library where the web view has it, else the desktop host's own call engine when the host says
// it can run. Debian's WebKitGTK is built without WebRTC, so the API itself is checked, never the
// user agent.
import { useSyncExternalStore } from "react";
import { invokeHost, isDesktopHost } from "./hostBridge";
import { journal } from "./journal";

export type CallEngineKind = "client" | "host";

export const NO_CALLS_TEXT = "This window's web view has no WebRTC, so it cannot place calls. Open Lumetta in a browser to join voice.";

interface HostEngineAnswer {
  available: boolean;
  reason: string | null;
}

// Null until the host has answered; the answer holds for the page's life.
let hostEngine: HostEngineAnswer | null = null;
let asking: Promise<void> | null = null;
const listeners = new Set<() => void>();

const hasWebRtc = () => typeof window !== "undefined" && typeof window.RTCPeerConnection === "function";

export function callEngine(): CallEngineKind | null {
  if (hasWebRtc()) return "client";
  return hostEngine?.available ? "host" : null;
}

export const callsSupported = () => callEngine() !== null;

/** Asks the host once whether its call engine can run here (a host without one cannot). */
export function askHostEngine(): Promise<void> {
  if (hasWebRtc() || !isDesktopHost) return Promise.resolve();
  asking ??= invokeHost<HostEngineAnswer>("plugin:voice|engine_available")
    .then(
      (answer) => ({ available: answer?.available === true, reason: typeof answer?.reason === "string" ? answer.reason : null }),
      (error: unknown) => ({ available: false, reason: String(error) }),
    )
    .then((answer) => {
      hostEngine = answer;
      journal.log("info", "voice.host_engine", { available: answer.available, reason: answer.reason });
      for (const listener of [...listeners]) listener();
    });
  return asking;
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  void askHostEngine();
  return () => listeners.delete(listener);
}

/** The engine for this window, re-rendering once the host has said whether it has one. */
export const useCallEngine = (): CallEngineKind | null => useSyncExternalStore(subscribe, callEngine, callEngine);
export const useCallsSupported = (): boolean => useCallEngine() !== null;
