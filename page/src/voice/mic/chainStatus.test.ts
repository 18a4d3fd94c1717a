import { describe, expect, it } from "vitest";
import { decodeChainEvent, readChainStatus, statisticsLine } from "./chainStatus";
import { beginMicPipelineGeneration, micPipelineStatus, updateMicPipelineStatus } from "./micPipelineStatus";
import { normaliseMicSettings } from "./micSettings";

const event = (kind: number, payload: number) => kind * 2 ** 32 + payload;

describe("chain events", () => {
  it.each([
    [event(1, 1), "Noise canceller CPU overuse (disabled, error code 1)"],
    [event(1, 3), "Voice activity detector CPU overuse (falling back to the WebRTC-style detector, error code 3)"],
    [event(1, 5), "Initialisation failed (error code 5)"],
    [event(1, 9), "Audio error 9"],
    [event(2, 0), "Noise cancellation failed"],
    [event(3, 48000), "Noise canceller session created at 48000 Hz"],
    [event(5, 1), "No-input detector: no input"],
    [event(5, 0), "No-input detector: input"],
    [event(6, 0), "Invalid gain-controller config, using defaults"],
    [event(7, 0), "Audio processing failed (frame passed through)"],
    [event(9, 4), "Unknown audio input mode 4, enabling neither VAD nor PTT"],
    [event(10, 5), "DeepFilterNet not in use, using RNNoise: DeepFilterNet is not part of this build"],
    [event(10, 7), "DeepFilterNet not in use, using RNNoise: reason 7"],
  ])("%d reads %s", (value, text) => {
    expect(decodeChainEvent(value)).toMatchObject({ text });
  });

  it.each([
    [((1000 - 235) << 1) | 1, -23.5, true],
    [(1000 + 0) << 1, 0, false],
  ])("voice level payload %d is %d dB, speaking %s", (payload, levelDb, speaking) => {
    expect(decodeChainEvent(event(8, payload))).toEqual({ kind: 8, levelDb, speaking });
  });
});

describe("chain status", () => {
  it("reads flags as booleans and a missing index as 0", () => {
    const stats = readChainStatus([10, 0, 0, 0, 0, 0, 1, 0, 2]);
    expect(stats.frames).toBe(10);
    expect(stats.sending).toBe(true);
    expect(stats.detectorActive).toBe(true);
    expect(stats.limiterGainDb).toBe(0);
    expect(stats.noiseCancellationEnabled).toBe(false);
  });

  it("writes the statistics line with or without built-in processing", () => {
    const base = readChainStatus([100, 0, 50, 500, 0, 900]);
    expect(statisticsLine(base)).toBe(
      "Audio stream: voice, frames processed 100, noise canceller process time 500 us over 50 frames (avg 10.0 us), chain process time 900 us, APM frames processed n/a, ERL n/a, ERLE n/a, echo delay n/a",
    );
    const builtin = { ...base, builtinActive: true, builtinFrames: 100, builtinTimeUs: 40, erlDb: 3.25, erleDb: 12, echoDelayMs: 40 };
    expect(statisticsLine(builtin)).toContain("APM frames processed 100, APM process time 40 us, ERL 3.3 dB, ERLE 12.0 dB, echo delay 40.0 ms");
  });

  it("drops updates of an older pipeline generation", () => {
    const settings = normaliseMicSettings({});
    const old = beginMicPipelineGeneration(settings);
    const current = beginMicPipelineGeneration(settings);
    updateMicPipelineStatus(old, { workletError: "stale" });
    updateMicPipelineStatus(current, { denoiseApplied: true });
    expect(micPipelineStatus()).toMatchObject({ active: true, workletError: null, denoiseApplied: true });
  });
});
