import { expect, it } from "vitest";
import { QUALITY_LOOK, qualityOf, qualityText, smoothedLatency } from "./connectionQuality";

it.each([
  [null, 100, 100],
  [null, 79.6, 80],
  [100, 200, 130],
  [100, 0, 70],
  [50, 51, 50],
])("kept %s with a new %i ms becomes %i", (kept, measured, next) => {
  expect(smoothedLatency(kept, measured)).toBe(next);
});

it.each([
  [null, "offline", 0, "Server unreachable"],
  [0, "excellent", 4, "Excellent · 0ms"],
  [79, "excellent", 4, "Excellent · 79ms"],
  [80, "good", 3, "Good · 80ms"],
  [179, "good", 3, "Good · 179ms"],
  [180, "fair", 2, "Fair · 180ms"],
  [349, "fair", 2, "Fair · 349ms"],
  [350, "poor", 1, "Poor · 350ms"],
  [5000, "poor", 1, "Poor · 5000ms"],
] as const)("%s ms is %s with %i bars", (latency, quality, bars, label) => {
  expect(qualityOf(latency)).toBe(quality);
  expect(QUALITY_LOOK[quality].bars).toBe(bars);
  expect(qualityText(latency)).toBe(label);
});

it("colours the four grades and offline", () => {
  expect(Object.values(QUALITY_LOOK).map((look) => look.color)).toEqual(["#3ba55d", "#7ec729", "#faa61a", "#ed4245", "#72767d"]);
});
