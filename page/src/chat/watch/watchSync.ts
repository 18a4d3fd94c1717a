// The shared playback state and how the local player is kept in step with it: the expected
// position from the server's clock, the player's own estimate, and what to do about the gap.

export interface WatchState {
  videoId: string | null;
  playing: boolean;
  positionMs: number;
  updatedAt: number;
}

export type PlayerStateName = "unstarted" | "ended" | "playing" | "paused" | "buffering" | "cued" | "unknown";

export interface PlayerReport {
  state: PlayerStateName;
  durationMs: number | null;
  heard: boolean;
  positionMs: number;
  /** Local monotonic time of the position. */
  reportedAt: number;
}

export const EMPTY_REPORT: PlayerReport = { state: "unknown", durationMs: null, heard: false, positionMs: 0, reportedAt: 0 };

export const PLAYING_DRIFT_MS = 1_500;
export const PAUSED_DRIFT_MS = 400;
export const SEEK_SPACING_MS = 2_500;
export const SKIP_MS = 10_000;

const NAMES: Record<number, PlayerStateName> = { [-1]: "unstarted", 0: "ended", 1: "playing", 2: "paused", 3: "buffering", 5: "cued" };
export const playerStateName = (value: unknown): PlayerStateName => (typeof value === "number" ? (NAMES[value] ?? "unknown") : "unknown");

const finite = (value: unknown, fallback: number) => (typeof value === "number" && Number.isFinite(value) ? value : fallback);

export function toWatchState(value: unknown): WatchState | null {
  if (typeof value !== "object" || value === null) return null;
  const source = value as Record<string, unknown>;
  return {
    videoId: typeof source.videoId === "string" && source.videoId !== "" ? source.videoId : null,
    playing: source.playing === true,
    positionMs: Math.max(0, finite(source.positionMs, 0)),
    updatedAt: finite(source.updatedAt, 0),
  };
}

/** Server now minus local now. */
export const clockOffset = (serverNow: number, localNow: number) => serverNow - localNow;

export function expectedPosition(state: WatchState, localNow: number, offset: number): number {
  if (!state.playing) return state.positionMs;
  return state.positionMs + Math.max(0, localNow + offset - state.updatedAt);
}

export function playerEstimate(report: PlayerReport, monotonicNow: number): number {
  if (report.state !== "playing") return report.positionMs;
  return report.positionMs + Math.max(0, monotonicNow - report.reportedAt);
}

export interface ReconcileInput {
  state: WatchState;
  expectedMs: number;
  report: PlayerReport;
  monotonicNow: number;
  lastSeekAt: number | null;
  forced: boolean;
}

export interface PlayerActions {
  seekToMs: number | null;
  play: boolean;
  pause: boolean;
}

const NONE: PlayerActions = { seekToMs: null, play: false, pause: false };

export function reconcile(input: ReconcileInput): PlayerActions {
  const { state, report } = input;
  if (!report.heard || !state.videoId) return NONE;
  const position = playerEstimate(report, input.monotonicNow);
  const mayMove = input.forced || input.lastSeekAt === null || input.monotonicNow - input.lastSeekAt >= SEEK_SPACING_MS;
  const moving = report.state === "playing" || report.state === "buffering";
  if (state.playing) {
    const seek = Math.abs(position - input.expectedMs) > PLAYING_DRIFT_MS && mayMove ? input.expectedMs : null;
    return { seekToMs: seek, play: !moving, pause: false };
  }
  const seek = Math.abs(position - state.positionMs) > PAUSED_DRIFT_MS && mayMove ? state.positionMs : null;
  const seekedBeforeStart = seek !== null && (report.state === "unstarted" || report.state === "cued");
  return { seekToMs: seek, play: false, pause: moving || seekedBeforeStart };
}

const two = (n: number) => String(n).padStart(2, "0");

/** m:ss, or h:mm:ss from one hour on. */
export function formatTime(ms: number): string {
  const total = Math.max(0, Math.floor(ms / 1000));
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  const seconds = total % 60;
  return hours > 0 ? `${hours}:${two(minutes)}:${two(seconds)}` : `${minutes}:${two(seconds)}`;
}

/** The position slider's end in seconds. */
export const sliderMaxSeconds = (durationMs: number | null, expectedMs: number) =>
  Math.max(1, Math.round((durationMs ?? expectedMs + 1000) / 1000));

export const backTarget = (expectedMs: number) => Math.max(0, Math.round(expectedMs - SKIP_MS));
export const forwardTarget = (expectedMs: number) => Math.round(expectedMs + SKIP_MS);

export const VOLUME_KEY = "lumetta-watch-volume";

export function readVolume(storage: Pick<Storage, "getItem"> | null = safeStorage()): number {
  const raw = storage?.getItem(VOLUME_KEY);
  if (raw === null || raw === undefined || raw.trim() === "") return 100;
  const value = Number(raw);
  return Number.isFinite(value) && value >= 0 && value <= 100 ? value : 100;
}

export function storeVolume(volume: number): void {
  try {
    safeStorage()?.setItem(VOLUME_KEY, String(volume));
  } catch {
    // The volume is only a convenience.
  }
}

function safeStorage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}
