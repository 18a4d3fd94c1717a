import { describe, expect, it } from "vitest";
import { MicHealthAdvisor, type MicHealthSample, type MicHintKind } from "./micHealthAdvisor";

type Shape = Omit<MicHealthSample, "t">;
const base: Shape = { levelDb: -30, levelAvgDb: -30, outputLevelAvgDb: -30, sending: true, noiseCancellerActive: false };

/** Feeds one sample every `stepMs` from `fromMs` for `durationMs`; returns the hints with their times. */
function feed(advisor: MicHealthAdvisor, shape: Shape, durationMs: number, fromMs = 0, stepMs = 64) {
  const hints: [number, MicHintKind][] = [];
  for (let t = fromMs; t <= fromMs + durationMs; t += stepMs) {
    const hint = advisor.push({ t, ...shape });
    if (hint) hints.push([t, hint]);
  }
  return hints;
}

describe("MicHealthAdvisor", () => {
  it.each<[string, Shape, MicHintKind | null]>([
    ["silence below -80 dB", { ...base, levelDb: -95, levelAvgDb: -95 }, "no-input"],
    ["a level often above -1.5 dB", { ...base, levelDb: -0.5 }, "clipping"],
    ["a canceller taking 12 dB off the voice", { ...base, noiseCancellerActive: true, outputLevelAvgDb: -42 }, "denoise-cutting"],
    ["a canceller taking 6 dB", { ...base, noiseCancellerActive: true, outputLevelAvgDb: -36 }, null],
    ["a quiet voice at -60 dB", { ...base, levelDb: -60, levelAvgDb: -60, outputLevelAvgDb: -60 }, "quiet"],
    ["a healthy voice", base, null],
    ["a quiet level that is not sent", { ...base, levelAvgDb: -60, sending: false }, null],
  ])("%s", (_name, shape, expected) => {
    const hints = feed(new MicHealthAdvisor(), shape, 20_000);
    expect(hints[0]?.[1] ?? null).toBe(expected);
  });

  it("needs the window covered: no hint before 0.9 × 8 s of samples", () => {
    const hints = feed(new MicHealthAdvisor(), { ...base, levelAvgDb: -95 }, 20_000);
    expect(hints[0]![0]).toBeGreaterThanOrEqual(7_200);
  });

  it("never gives the same hint twice and never two within 45 s", () => {
    const advisor = new MicHealthAdvisor();
    const silent = { ...base, levelDb: -95, levelAvgDb: -95 };
    const first = feed(advisor, silent, 200_000);
    expect(first.map(([, kind]) => kind)).toEqual(["no-input"]);
    const at = first[0]![0];
    const clipping = feed(advisor, { ...base, levelDb: -0.5 }, 120_000, 200_064);
    expect(clipping).toHaveLength(1);
    expect(clipping[0]![0] - at).toBeGreaterThanOrEqual(45_000);
  });

  it("gives a kind again after a reset; a pause drops the samples", () => {
    const advisor = new MicHealthAdvisor();
    const silent = { ...base, levelAvgDb: -95 };
    expect(feed(advisor, silent, 10_000)).toHaveLength(1);
    advisor.reset();
    expect(feed(advisor, silent, 10_000, 100_000)).toHaveLength(1);
    advisor.reset();
    feed(advisor, silent, 5_000, 200_000);
    advisor.pause();
    expect(feed(advisor, silent, 5_000, 205_064)).toHaveLength(0);
  });
});
