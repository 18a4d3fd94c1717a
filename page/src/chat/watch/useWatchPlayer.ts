// Drives the player frame: the handshake, the player's reports, and keeping it in step with
// the shared state (forced on every change of it, unforced once a second).
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { PLAYER_HELLO, PLAYER_SUBSCRIBE, parsePlayerMessage, playerCommand, volumeArgs } from "./playerMessages";
import { EMPTY_REPORT, expectedPosition, playerStateName, reconcile, type PlayerReport, type WatchState } from "./watchSync";

export const HANDSHAKE_MS = 500;
export const HANDSHAKE_ROUNDS = 40;
export const RECONCILE_MS = 1_000;
export const CAPTIONS_AGAIN_MS = 2_000;

export interface PlayerClock {
  /** Wall time, for the server's clock. */
  now: () => number;
  /** Monotonic time, for the player's reports and the seek spacing. */
  monotonic: () => number;
}

const defaultClock: PlayerClock = { now: () => Date.now(), monotonic: () => performance.now() };

export function useWatchPlayer(options: {
  frame: RefObject<HTMLIFrameElement | null>;
  playerOrigin: string;
  state: WatchState | null;
  offset: number;
  active: boolean;
  volume: number;
  clock?: PlayerClock;
}) {
  const { frame, playerOrigin, state, offset, active, volume } = options;
  const clock = options.clock ?? defaultClock;
  const report = useRef<PlayerReport>(EMPTY_REPORT);
  const lastSeekAt = useRef<number | null>(null);
  const [heard, setHeard] = useState(false);
  const [muted, setMuted] = useState(false);
  const [durationMs, setDurationMs] = useState<number | null>(null);
  const [, setTick] = useState(0);
  const latest = useRef({ state, offset, volume, clock });
  latest.current = { state, offset, volume, clock };

  const post = useCallback(
    (text: string) => {
      try {
        frame.current?.contentWindow?.postMessage(text, playerOrigin);
      } catch {
        // A frame that went away mid-send only misses this command.
      }
    },
    [frame, playerOrigin],
  );
  const command = useCallback((func: string, args: unknown[] = []) => post(playerCommand(func, args)), [post]);

  const expected = useCallback(() => {
    const { state: current, offset: skew, clock: time } = latest.current;
    return current ? expectedPosition(current, time.now(), skew) : 0;
  }, []);

  const sync = useCallback(
    (forced: boolean) => {
      const { state: current, clock: time } = latest.current;
      if (!current) return;
      const monotonicNow = time.monotonic();
      const actions = reconcile({ state: current, expectedMs: expected(), report: report.current, monotonicNow, lastSeekAt: lastSeekAt.current, forced });
      if (actions.seekToMs !== null) {
        command("seekTo", [actions.seekToMs / 1000, true]);
        lastSeekAt.current = monotonicNow;
        report.current = { ...report.current, positionMs: actions.seekToMs, reportedAt: monotonicNow };
      }
      if (actions.play) command("playVideo");
      if (actions.pause) command("pauseVideo");
    },
    [command, expected],
  );

  // A new video starts with a fresh report.
  const videoId = state?.videoId ?? null;
  useEffect(() => {
    report.current = EMPTY_REPORT;
    lastSeekAt.current = null;
    setHeard(false);
    setDurationMs(null);
  }, [videoId]);

  useEffect(() => {
    if (!active) return;
    let captionsTimer: ReturnType<typeof setTimeout> | null = null;
    const onMessage = (event: MessageEvent) => {
      const message = parsePlayerMessage(event, playerOrigin, frame.current?.contentWindow ?? null);
      if (!message) return;
      const time = latest.current.clock.monotonic();
      const first = !report.current.heard;
      const next: PlayerReport = { ...report.current, heard: true };
      if (message.kind === "state") next.state = playerStateName(message.state);
      if (message.kind === "info") {
        if (message.currentTimeS !== null) {
          next.positionMs = message.currentTimeS * 1000;
          next.reportedAt = time;
        }
        if (message.playerState !== null) next.state = playerStateName(message.playerState);
        if (message.durationS !== null) next.durationMs = message.durationS * 1000;
        if (message.muted !== null) setMuted(message.muted);
      }
      report.current = next;
      if (next.durationMs !== null) setDurationMs(next.durationMs);
      if (first) {
        setHeard(true);
        sync(true);
        command("unloadModule", ["captions"]);
        command("setVolume", volumeArgs(latest.current.volume));
        captionsTimer = setTimeout(() => command("unloadModule", ["captions"]), CAPTIONS_AGAIN_MS);
      }
    };
    window.addEventListener("message", onMessage);
    return () => {
      window.removeEventListener("message", onMessage);
      if (captionsTimer) clearTimeout(captionsTimer);
    };
  }, [active, playerOrigin, frame, sync, command]);

  // Every change of the shared state is reconciled at once.
  useEffect(() => {
    if (active && state) sync(true);
  }, [active, state, sync]);

  useEffect(() => {
    if (!active) return;
    const timer = setInterval(() => {
      sync(false);
      setTick((n) => n + 1);
    }, RECONCILE_MS);
    return () => clearInterval(timer);
  }, [active, sync]);

  const handshake = useRef<ReturnType<typeof setInterval> | null>(null);
  const onFrameLoad = useCallback(() => {
    if (handshake.current) clearInterval(handshake.current);
    let rounds = 0;
    const greet = () => {
      if (report.current.heard || rounds >= HANDSHAKE_ROUNDS) {
        if (handshake.current) clearInterval(handshake.current);
        handshake.current = null;
        return;
      }
      rounds += 1;
      post(PLAYER_HELLO);
      post(PLAYER_SUBSCRIBE);
    };
    greet();
    handshake.current = setInterval(greet, HANDSHAKE_MS);
  }, [post]);
  useEffect(
    () => () => {
      if (handshake.current) clearInterval(handshake.current);
    },
    [],
  );

  const setPlayerVolume = useCallback((value: number) => command("setVolume", volumeArgs(value)), [command]);
  const setPlayerMuted = useCallback(
    (flag: boolean) => {
      command(flag ? "mute" : "unMute");
      setMuted(flag);
    },
    [command],
  );

  return { heard, muted, durationMs, expected, onFrameLoad, setPlayerVolume, setPlayerMuted };
}
