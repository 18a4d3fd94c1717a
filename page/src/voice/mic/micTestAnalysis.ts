// The eight-second microphone test's measurements (voice, background, hum, hiss, clipping) and
// the advice with a suggested noise-reduction level.
import { NOISE_LEVEL_NAMES, type NoiseLevel } from "./noiseLevel";

export type Unusable = "too-short" | "no-signal" | "no-pause";

export interface RecordingAnalysis {
  seconds: number;
  speechDb: number;
  floorDb: number;
  distanceDb: number;
  peakDb: number;
  clippingPct: number;
  unusable: Unusable | null;
  hum: { frequency: number; ratioDb: number } | null;
  humLevelDb: number | null;
  hiss: number | null;
}

const HUM_FREQUENCIES = [50, 60, 100, 120, 150, 180];
const toDb = (rms: number) => (rms <= 0.00001 ? -100 : Math.max(-100, 20 * Math.log10(rms)));

function goertzelPower(samples: Float32Array, rate: number, frequency: number): number {
  const w = (2 * Math.PI * frequency) / rate;
  const coefficient = 2 * Math.cos(w);
  let s1 = 0;
  let s2 = 0;
  const n = samples.length;
  for (let i = 0; i < n; i += 1) {
    const hann = 0.5 - 0.5 * Math.cos((2 * Math.PI * i) / Math.max(1, n - 1));
    const s0 = samples[i]! * hann + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

export function analyseRecording(samples: Float32Array, rate: number): RecordingAnalysis {
  const windowLength = Math.max(1, Math.round(0.02 * rate));
  const windows = Math.floor(samples.length / windowLength);
  const levels: number[] = [];
  let peak = 0;
  let clipped = 0;
  for (let w = 0; w < windows; w += 1) {
    let sum = 0;
    for (let i = w * windowLength; i < (w + 1) * windowLength; i += 1) {
      const v = samples[i]!;
      sum += v * v;
      const a = Math.abs(v);
      if (a > peak) peak = a;
      if (a >= 0.98) clipped += 1;
    }
    levels.push(toDb(Math.sqrt(sum / windowLength)));
  }
  const sorted = [...levels].sort((a, b) => a - b);
  const at = (p: number) => (sorted.length ? sorted[Math.round(p * (sorted.length - 1))]! : -100);
  const floorDb = at(0.1);
  const speechDb = at(0.9);
  const distanceDb = speechDb - floorDb;
  const seconds = samples.length / rate;
  const unusable: Unusable | null = seconds < 3 ? "too-short" : speechDb < -65 ? "no-signal" : distanceDb < 8 ? "no-pause" : null;

  let hum: RecordingAnalysis["hum"] = null;
  let humLevelDb: number | null = null;
  let hiss: number | null = null;
  let bestRun = 0;
  let bestStart = 0;
  let run = 0;
  levels.forEach((level, i) => {
    run = level <= floorDb + 5 ? run + 1 : 0;
    if (run > bestRun) {
      bestRun = run;
      bestStart = i - run + 1;
    }
  });
  if (bestRun * 0.02 >= 0.4 && floorDb > -90) {
    const take = Math.min(bestRun, 50);
    const segment = samples.subarray(bestStart * windowLength, (bestStart + take) * windowLength);
    const segmentSeconds = segment.length / rate;
    const spacing = Math.max(8, 5 / segmentSeconds);
    let best = -Infinity;
    let bestFrequency = 0;
    for (const f of HUM_FREQUENCIES) {
      const centre = goertzelPower(segment, rate, f) + 1e-20;
      const around = [f - spacing, f + spacing, f - 1.7 * spacing, f + 1.7 * spacing].map((g) => goertzelPower(segment, rate, g) + 1e-20);
      const ratio = 10 * Math.log10(centre / (around.reduce((a, b) => a + b, 0) / around.length));
      if (ratio > best) {
        best = ratio;
        bestFrequency = f;
      }
    }
    humLevelDb = best;
    if (best >= 12) hum = { frequency: bestFrequency, ratioDb: best };
    let diff = 0;
    let energy = 0;
    for (let i = 0; i < segment.length; i += 1) {
      energy += segment[i]! * segment[i]!;
      if (i > 0) diff += (segment[i]! - segment[i - 1]!) ** 2;
    }
    hiss = energy > 0 ? Math.min(2, Math.sqrt(diff / energy)) : 0;
  }
  return {
    seconds,
    speechDb,
    floorDb,
    distanceDb,
    peakDb: toDb(peak),
    clippingPct: windows > 0 ? (clipped / (windows * windowLength)) * 100 : 0,
    unusable,
    hum,
    humLevelDb,
    hiss,
  };
}

export type FindingTone = "good" | "info" | "warning" | "problem";
export interface Finding {
  kind: string;
  tone: FindingTone;
  text: string;
}
export interface Advice {
  headline: string;
  findings: Finding[];
  suggestion: NoiseLevel | null;
}

const UNUSABLE_TEXTS: Record<Unusable, string> = {
  "too-short": "The recording was too short. Press Start again and keep going until it finishes.",
  "no-signal":
    "We heard almost nothing. Check that the right microphone is selected here and that it is not muted or turned right down in your system sound settings.",
  "no-pause":
    "We need a short silence in the middle of the sentence to measure the background noise. Try again and stop talking for a second between the two lines.",
};

const r = (n: number) => Math.round(n);
const khz = (rate: number) => {
  const k = rate / 1000;
  return Number.isInteger(k) ? String(k) : k.toFixed(1);
};

export function adviceFor(a: RecordingAnalysis, deviceRate: number): Advice {
  if (a.unusable) {
    return { headline: "We couldn't hear you clearly", findings: [{ kind: a.unusable, tone: "warning", text: UNUSABLE_TEXTS[a.unusable] }], suggestion: null };
  }
  const findings: Finding[] = [];
  if (a.clippingPct >= 0.3 || a.peakDb >= -0.3) {
    findings.push({
      kind: "clipping",
      tone: "problem",
      text: 'Your voice is too loud for the microphone and is being cut off (clipping), which sounds crackly to others. Lower the microphone volume or "mic boost" in your system sound settings, or move back a little.',
    });
  }
  if (a.speechDb < -38) {
    findings.push({
      kind: "quiet",
      tone: "warning",
      text: `Your voice is very quiet (${r(a.speechDb)} dBFS). Raise the microphone volume in your system sound settings or move closer; the automatic gain will help but it cannot make a faint signal clean.`,
    });
  }
  if (a.hum) {
    findings.push({
      kind: "hum",
      tone: "warning",
      text: `A steady ${a.hum.frequency} Hz hum is on the line (${r(a.hum.ratioDb)} dB above the background). It usually means a ground loop or a poor USB cable or charger; try another USB port or unplug the charger. Strong noise reduction can make a voice fade in and out when there is hum, so it is not recommended here.`,
    });
  }
  if (deviceRate < 44_100) {
    findings.push({
      kind: "rate",
      tone: "info",
      text: `This microphone only works at ${khz(deviceRate)} kHz, which is typical of a Bluetooth headset in call mode. It limits how good you can sound; a wired or USB microphone will do better.`,
    });
  }
  const hissy = a.floorDb > -55 && (a.hiss ?? 0) > 0.9;
  const d = r(a.distanceDb);
  let suggestion: NoiseLevel = "standard";
  if (a.distanceDb < 20 || (hissy && a.distanceDb < 30)) {
    findings.push(
      hissy
        ? { kind: "hiss", tone: "warning", text: `The microphone adds a steady hiss (${d} dB between your voice and the background). Strong noise reduction suits this.` }
        : { kind: "noisy", tone: "warning", text: `The background is loud compared with your voice (only ${d} dB apart). Strong noise reduction suits this.` },
    );
    suggestion = a.hum ? "standard" : "strong";
  } else if (!a.hum) {
    findings.push({
      kind: "clean",
      tone: "good",
      text:
        a.distanceDb >= 35
          ? `Your microphone is clean (${d} dB between your voice and the background). Standard is plenty.`
          : `The background is quiet enough (${d} dB below your voice). Standard noise reduction is the right setting.`,
    });
  }
  const worst = findings.some((f) => f.tone === "problem") ? "Something to fix" : findings.some((f) => f.tone === "warning") ? "Almost there" : "Your microphone looks good";
  return { headline: worst, findings, suggestion };
}

export const suggestionLine = (suggested: NoiseLevel, current: NoiseLevel, applied: boolean) =>
  applied
    ? `Applied: noise reduction is now ${NOISE_LEVEL_NAMES[suggested]}.`
    : suggested !== current
      ? `Suggested: set noise reduction to ${NOISE_LEVEL_NAMES[suggested]} (it is ${NOISE_LEVEL_NAMES[current]} now).`
      : `Your noise reduction (${NOISE_LEVEL_NAMES[current]}) already matches.`;
