import { describe, expect, it } from "vitest";
import { SCREEN_PRESETS, cameraFailureText, nativeShareSize, parseVideoQuality } from "./mediaPresets";

describe("native share size", () => {
  it.each([
    ["saver", 3840, 2160, 1280, 720, 1_380_000],
    ["smooth", 3840, 2160, 1920, 1080, 9_950_000],
    ["saver", 1001, 601, 1001, 601, 1_000_000],
    ["balanced", 1001, 601, 1001, 601, 1_990_000],
    ["saver", 0, 0, 1280, 720, 1_380_000],
    ["saver", 3000, 1000, 1280, 426, 1_000_000],
  ] as const)("%s with a %d × %d source: %d × %d at %d bit/s", (preset, w, h, width, height, bitrate) => {
    expect(nativeShareSize({ width: w, height: h }, SCREEN_PRESETS[preset])).toEqual({ width, height, bitrate });
  });
});

describe("stored video quality", () => {
  it.each([
    [null, { camera: "standard", screen: "smooth" }],
    ['{"camera":"ultra","screen":"saver"}', { camera: "standard", screen: "saver" }],
    ['{"camera":"low","screen":5}', { camera: "low", screen: "smooth" }],
    ["nope", { camera: "standard", screen: "smooth" }],
  ])("%s reads %j", (text, expected) => {
    expect(parseVideoQuality(text)).toEqual(expected);
  });
});

describe("camera failures", () => {
  it.each([
    ["NotAllowedError", "Camera blocked. Allow camera access for Lumetta in your system or browser settings."],
    ["OverconstrainedError", "No camera found."],
    ["AbortError", "Your camera is in use by another app."],
    ["TypeError", "Couldn't start your camera."],
  ])("%s", (name, text) => {
    expect(cameraFailureText(new DOMException("x", name))).toBe(text);
  });
});
