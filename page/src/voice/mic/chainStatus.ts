// The page's reading of the chain's status messages: statistics by index and the encoded events.
export const STAT_NAMES = [
  "frames",
  "invalidFrames",
  "noiseCancellerFrames",
  "noiseCancellerTimeUs",
  "noiseCancellationFailures",
  "chainTimeUs",
  "sending",
  "noiseCancellerActive",
  "detectorActive",
  "noInput",
  "lastError",
  "levelAvgDb",
  "levelDb",
  "builtinFrames",
  "builtinTimeUs",
  "builtinFailures",
  "builtinActive",
  "erlDb",
  "erleDb",
  "echoDelayMs",
  "renderUnderruns",
  "renderOverruns",
  "noiseCancellationEnabled",
  "outputLevelAvgDb",
  "residualGainDb",
  "noiseCancellerBackend",
  "backendFallbackReason",
  "clickEvents",
  "clickGainDb",
  "gateGainDb",
  "limiterGainDb",
] as const;

const FLAG_STATS = new Set(["sending", "noiseCancellerActive", "detectorActive", "noInput", "builtinActive", "noiseCancellationEnabled"]);

type StatName = (typeof STAT_NAMES)[number];
type FlagName = "sending" | "noiseCancellerActive" | "detectorActive" | "noInput" | "builtinActive" | "noiseCancellationEnabled";
export type ChainStatus = { [K in StatName]: K extends FlagName ? boolean : number };

export function readChainStatus(stats: readonly unknown[]): ChainStatus {
  const status = {} as Record<string, number | boolean>;
  STAT_NAMES.forEach((name, i) => {
    const raw = stats[i];
    const value = typeof raw === "number" && !Number.isNaN(raw) ? raw : 0;
    status[name] = FLAG_STATS.has(name) ? value !== 0 : value;
  });
  return status as ChainStatus;
}

export type ChainEvent =
  | { kind: 1; code: number; text: string }
  | { kind: 8; levelDb: number; speaking: boolean }
  | { kind: number; payload: number; text: string };

const ERROR_TEXTS: Record<number, string> = {
  1: "Noise canceller CPU overuse (disabled, error code 1)",
  3: "Voice activity detector CPU overuse (falling back to the WebRTC-style detector, error code 3)",
  5: "Initialisation failed (error code 5)",
};

const FALLBACK_REASONS: Record<number, string> = {
  1: "CPU overuse",
  2: "the session could not be created",
  3: "repeated processing failures",
  4: "the model is not loaded",
  5: "DeepFilterNet is not part of this build",
};

const TWO_32 = 2 ** 32;

export function decodeChainEvent(value: number): ChainEvent {
  const kind = Math.floor(value / TWO_32);
  const payload = value - kind * TWO_32;
  switch (kind) {
    case 1:
      return { kind: 1, code: payload, text: ERROR_TEXTS[payload] ?? `Audio error ${payload}` };
    case 2:
      return { kind, payload, text: "Noise cancellation failed" };
    case 3:
      return { kind, payload, text: `Noise canceller session created at ${payload} Hz` };
    case 4:
      return { kind, payload, text: "" };
    case 5:
      return { kind, payload, text: `No-input detector: ${payload !== 0 ? "no input" : "input"}` };
    case 6:
      return { kind, payload, text: "Invalid gain-controller config, using defaults" };
    case 7:
      return { kind, payload, text: "Audio processing failed (frame passed through)" };
    case 8:
      return { kind: 8, levelDb: (Math.floor(payload / 2) - 1000) / 10, speaking: payload % 2 === 1 };
    case 9:
      return { kind, payload, text: `Unknown audio input mode ${payload}, enabling neither VAD nor PTT` };
    case 10:
      return { kind, payload, text: `DeepFilterNet not in use, using RNNoise: ${FALLBACK_REASONS[payload] ?? `reason ${payload}`}` };
    default:
      return { kind, payload, text: `Audio event ${kind}` };
  }
}

const one = (value: number) => value.toFixed(1);

/** The console line of a statistics window. */
export function statisticsLine(s: ChainStatus): string {
  const avg = s.noiseCancellerFrames > 0 ? s.noiseCancellerTimeUs / s.noiseCancellerFrames : 0;
  let line =
    `Audio stream: voice, frames processed ${s.frames}, noise canceller process time ${s.noiseCancellerTimeUs} us over ` +
    `${s.noiseCancellerFrames} frames (avg ${one(avg)} us), chain process time ${s.chainTimeUs} us, `;
  line += s.builtinActive
    ? `APM frames processed ${s.builtinFrames}, APM process time ${s.builtinTimeUs} us, `
    : "APM frames processed n/a, ";
  const metric = (value: number, unit: string) => (s.builtinActive ? `${one(value)} ${unit}` : "n/a");
  return `${line}ERL ${metric(s.erlDb, "dB")}, ERLE ${metric(s.erleDb, "dB")}, echo delay ${metric(s.echoDelayMs, "ms")}`;
}

/** Logs a decoded event the way the pipeline reports it; voice levels are not logged. */
export function logChainEvent(event: ChainEvent, status: ChainStatus | null): void {
  if (event.kind === 8) return;
  if (event.kind === 1) console.warn(`[mic] ${(event as { text: string }).text}`);
  else if (event.kind === 4) {
    if (status) console.info(`[mic] ${statisticsLine(status)}`);
  } else console.info(`[mic] ${(event as { text: string }).text}`);
}
