import { describe, expect, it } from "vitest";
import { adviceFor, analyseRecording, suggestionLine } from "./micTestAnalysis";
import { noiseLevelOf, noiseLevelPatch } from "./noiseLevel";
import { mergeMicSettings } from "./micSettingsStore";
import { normaliseMicSettings } from "./micSettings";

const RATE = 16_000;

/** 8 s: "speech" (a 300 Hz tone) with a one-second pause in the middle, over an optional background. */
function recording(options: { voice?: number; background?: (t: number) => number; pause?: boolean; seconds?: number; noise?: number }) {
  const seconds = options.seconds ?? 8;
  const samples = new Float32Array(seconds * RATE);
  let seed = 7;
  const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647) * 2 - 1;
  for (let i = 0; i < samples.length; i += 1) {
    const t = i / RATE;
    const talking = options.pause === false || t < 3.5 || t > 4.5;
    const voice = talking ? (options.voice ?? 0.2) * Math.sin(2 * Math.PI * 300 * t) : 0;
    samples[i] = voice + (options.background?.(t) ?? 0) + (options.noise ?? 0) * random();
  }
  return samples;
}

describe("noise reduction level", () => {
  it.each([
    ["off", { noiseSuppression: false, noiseCancellation: false }],
    ["standard", { noiseSuppression: true, noiseCancellation: false }],
    ["strong", { noiseSuppression: true, noiseCancellation: true }],
  ] as const)("%s writes %j and reads back", (level, patch) => {
    const next = mergeMicSettings(normaliseMicSettings({ residualSuppression: 80 }), noiseLevelPatch(level));
    expect(next).toMatchObject({ ...patch, residualSuppression: 80 });
    expect(noiseLevelOf(next)).toBe(level);
  });
});

describe("microphone test", () => {
  it.each([
    ["silence", new Float32Array(8 * RATE), "no-signal", "We heard almost nothing."],
    ["no pause", recording({ pause: false }), "no-pause", "We need a short silence"],
    ["two seconds", recording({ seconds: 2 }), "too-short", "The recording was too short."],
  ])("%s is unusable", (_name, samples, reason, text) => {
    const analysis = analyseRecording(samples, RATE);
    expect(analysis.unusable).toBe(reason);
    const advice = adviceFor(analysis, 48_000);
    expect(advice.headline).toBe("We couldn't hear you clearly");
    expect(advice.findings[0]!.text.startsWith(text)).toBe(true);
    expect(advice.suggestion).toBeNull();
  });

  it("a clean recording suggests Standard", () => {
    const advice = adviceFor(analyseRecording(recording({ noise: 0.0005 }), RATE), 48_000);
    expect(advice.headline).toBe("Your microphone looks good");
    expect(advice.findings.map((f) => f.kind)).toEqual(["clean"]);
    expect(advice.suggestion).toBe("standard");
  });

  it("a loud hiss suggests Strong", () => {
    const advice = adviceFor(analyseRecording(recording({ noise: 0.05 }), RATE), 48_000);
    expect(advice.findings.map((f) => f.kind)).toContain("hiss");
    expect(advice.suggestion).toBe("strong");
  });

  it("a 50 Hz hum is reported and keeps the suggestion at Standard even with a loud background", () => {
    const analysis = analyseRecording(recording({ background: (t) => 0.05 * Math.sin(2 * Math.PI * 50 * t), noise: 0.002 }), RATE);
    expect(analysis.hum?.frequency).toBe(50);
    const advice = adviceFor(analysis, 48_000);
    expect(advice.findings.some((f) => f.kind === "hum" && f.text.startsWith("A steady 50 Hz hum"))).toBe(true);
    expect(advice.suggestion).toBe("standard");
  });

  it("a 16 kHz Bluetooth microphone adds the rate finding", () => {
    const advice = adviceFor(analyseRecording(recording({ noise: 0.0005 }), RATE), 16_000);
    expect(advice.findings.find((f) => f.kind === "rate")!.text).toContain("only works at 16 kHz");
  });

  it("clipping is a problem", () => {
    const advice = adviceFor(analyseRecording(recording({ voice: 1.2, noise: 0.0005 }), RATE), 48_000);
    expect(advice.headline).toBe("Something to fix");
    expect(advice.findings[0]!.kind).toBe("clipping");
  });

  it.each([
    ["strong", "standard", false, "Suggested: set noise reduction to Strong (it is Standard now)."],
    ["standard", "standard", false, "Your noise reduction (Standard) already matches."],
    ["strong", "standard", true, "Applied: noise reduction is now Strong."],
  ] as const)("suggestion line %s / %s", (suggested, current, applied, text) => {
    expect(suggestionLine(suggested, current, applied)).toBe(text);
  });
});
