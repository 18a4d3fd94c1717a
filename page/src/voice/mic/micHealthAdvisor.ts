// Turns the chain's status during a call into at most one hint of each kind: no input,
// clipping, a noise canceller eating the voice, or a quiet voice.
export type MicHintKind = "no-input" | "clipping" | "denoise-cutting" | "quiet";

export const MIC_HINT_TEXTS: Readonly<Record<MicHintKind, string>> = {
  "no-input": "We can't hear your microphone. Check that it is not muted or turned down in your system sound settings, or pick another one.",
  clipping: "Your microphone is clipping, so you may sound crackly. Lower the microphone volume in your system sound settings.",
  "denoise-cutting":
    "Strong noise reduction is removing a lot of your voice. If people hear you fading in and out, set Noise reduction to Standard in Settings > General > Microphone processing.",
  quiet: "Your voice is quiet. Raise the microphone volume or move closer; Settings > General > Microphone processing > Test my microphone can check it.",
};

export interface MicHealthSample {
  t: number;
  levelDb: number;
  levelAvgDb: number;
  outputLevelAvgDb: number;
  sending: boolean;
  noiseCancellerActive: boolean;
}

const KEEP_MS = 12_000;
const EVALUATE_EVERY_MS = 1_000;
const QUIET_AFTER_HINT_MS = 45_000;

const mean = (values: number[]) => values.reduce((sum, v) => sum + v, 0) / values.length;

export class MicHealthAdvisor {
  private samples: MicHealthSample[] = [];
  private lastEvaluation = -Infinity;
  private lastHint = -Infinity;
  private given = new Set<MicHintKind>();

  reset(): void {
    this.samples = [];
    this.lastEvaluation = -Infinity;
    this.lastHint = -Infinity;
    this.given.clear();
  }

  pause(): void {
    this.samples = [];
  }

  push(sample: MicHealthSample): MicHintKind | null {
    const now = sample.t;
    this.samples.push(sample);
    while (this.samples.length > 0 && this.samples[0]!.t < now - KEEP_MS) this.samples.shift();
    if (now - this.lastEvaluation < EVALUATE_EVERY_MS || now - this.lastHint < QUIET_AFTER_HINT_MS) return null;
    this.lastEvaluation = now;
    const kind = this.evaluate(now);
    if (!kind) return null;
    this.given.add(kind);
    this.lastHint = now;
    return kind;
  }

  private covered(now: number, seconds: number): boolean {
    const oldest = this.samples[0];
    return oldest !== undefined && now - oldest.t >= 0.9 * seconds * 1000;
  }

  private within(now: number, seconds: number): MicHealthSample[] {
    return this.samples.filter((s) => s.t >= now - seconds * 1000);
  }

  private evaluate(now: number): MicHintKind | null {
    const open = (kind: MicHintKind) => !this.given.has(kind);
    if (open("no-input") && this.covered(now, 8)) {
      const last = this.within(now, 8);
      if (last.length > 0 && last.every((s) => Number.isFinite(s.levelAvgDb) && s.levelAvgDb < -80)) return "no-input";
    }
    if (open("clipping") && this.covered(now, 10)) {
      const last = this.within(now, 10);
      const clipped = last.filter((s) => Number.isFinite(s.levelDb) && s.levelDb > -1.5).length;
      if (last.length >= 30 && clipped >= 0.15 * last.length) return "clipping";
    }
    if (open("denoise-cutting")) {
      const voiced = this.within(now, 8).filter(
        (s) =>
          s.sending &&
          s.noiseCancellerActive &&
          Number.isFinite(s.levelAvgDb) &&
          Number.isFinite(s.outputLevelAvgDb) &&
          s.levelAvgDb > -55,
      );
      if (voiced.length >= 40 && mean(voiced.map((s) => s.levelAvgDb - s.outputLevelAvgDb)) > 9) return "denoise-cutting";
    }
    if (open("quiet") && this.covered(now, 10)) {
      const sending = this.within(now, 10).filter((s) => s.sending && Number.isFinite(s.levelAvgDb));
      if (sending.length >= 60) {
        const level = mean(sending.map((s) => s.levelAvgDb));
        if (level > -80 && level < -45) return "quiet";
      }
    }
    return null;
  }
}
