import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  DEFAULT_MIC_SETTINGS,
  captureProcessing,
  changedSettingPairs,
  normaliseMicSettings,
  settingPairs,
} from "./micSettings";
import {
  MIC_SETTINGS_KEY,
  flushMicSettings,
  getMicSettings,
  resetMicSettingsForTests,
  subscribeMicSettings,
  updateMicSettings,
} from "./micSettingsStore";

describe("normaliseMicSettings", () => {
  it.each([
    ["gateRatio", 50, 20],
    ["gateRatio", 0, 1],
    ["vadLeading", 2.6, 3],
    ["inputMode", "whisper", "voiceActivity"],
    ["inputMode", "pushToTalk", "pushToTalk"],
    ["noiseCanceller", "deepfilternet", "deepfilternet"],
    ["noiseCanceller", "other", "rnnoise"],
    ["echoReferenceMode", "none", "mix"],
    ["echoCancellation", "yes", true],
    ["gateThreshold", Number.NaN, -45],
    ["gateThreshold", "-20", -45],
    ["vadActivationThreshold", 0.33, 0.33],
    ["residualSuppression", 101.4, 100],
    ["noiseSuppressionLevel", 2.4, 2],
  ])("%s = %j reads %j", (key, stored, expected) => {
    expect(normaliseMicSettings({ [key]: stored })[key as keyof typeof DEFAULT_MIC_SETTINGS]).toEqual(expected);
  });

  it("keeps every other key at its default", () => {
    const record = normaliseMicSettings({ gateRatio: 50, vadLeading: 2.6, inputMode: "x" });
    expect(record).toEqual({ ...DEFAULT_MIC_SETTINGS, gateRatio: 20, vadLeading: 3 });
  });

  it.each([
    [{ maxGainDb: 10, initialGainDb: 30 }, { maxGainDb: 10, initialGainDb: 10 }],
    [{ maxGainDb: 0, initialGainDb: 0 }, { maxGainDb: 1, initialGainDb: 0 }],
    [{ headroomDb: 30, fixedGainDb: 60 }, { headroomDb: 20, fixedGainDb: 49.5 }],
    [{ maxGainChangeDbPerSecond: 0 }, { maxGainChangeDbPerSecond: 0.5 }],
  ])("gain config %j", (stored, expected) => {
    expect(normaliseMicSettings({ automaticGainControlConfig: stored }).automaticGainControlConfig).toMatchObject(expected);
  });

  it("treats a non-object as the defaults", () => {
    expect(normaliseMicSettings("x")).toEqual(DEFAULT_MIC_SETTINGS);
    expect(normaliseMicSettings(null).automaticGainControlConfig).toEqual(DEFAULT_MIC_SETTINGS.automaticGainControlConfig);
  });
});

describe("setting pairs", () => {
  it("sends ids 0..36 without 12, flags as numbers", () => {
    const pairs = settingPairs(normaliseMicSettings({ inputMode: "pushToTalk" }));
    expect(pairs.map(([id]) => id)).toEqual([...Array(37).keys()].filter((id) => id !== 12));
    expect(new Map(pairs).get(7)).toBe(2);
    expect(new Map(pairs).get(0)).toBe(1);
    expect(new Map(pairs).get(30)).toBe(0);
  });

  it("automatic gain is on only with the config enabled too", () => {
    const off = normaliseMicSettings({ automaticGainControlConfig: { enabled: false } });
    expect(new Map(settingPairs(off)).get(2)).toBe(0);
  });

  it("a gate threshold change is exactly one pair", () => {
    const before = normaliseMicSettings({});
    expect(changedSettingPairs(before, { ...before, gateThreshold: -30 })).toEqual([[34, -30]]);
  });
});

describe("captureProcessing", () => {
  const all = (on: boolean) => ({ echoCancellation: on, noiseSuppression: on, autoGainControl: on });
  it.each([
    ["defaults", {}, true, all(true)],
    ["built-in processing with raw Denoise", { builtinProcessing: true, noiseCancellation: true }, true, all(false)],
    ["raw Denoise", { noiseCancellation: true }, true, { echoCancellation: true, noiseSuppression: false, autoGainControl: false }],
    ["raw Denoise without the chain", { noiseCancellation: true }, false, all(true)],
    ["Denoise without raw audio", { noiseCancellation: true, denoiseSeesRawAudio: false }, true, all(true)],
    ["gain config off", { automaticGainControlConfig: { enabled: false } }, true, { ...all(true), autoGainControl: false }],
  ])("%s", (_name, patch, chain, expected) => {
    expect(captureProcessing(normaliseMicSettings(patch), chain)).toEqual(expected);
  });
});

describe("settings store", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    localStorage.clear();
    resetMicSettingsForTests();
  });
  afterEach(() => vi.useRealTimers());

  it("reads defaults from a text that does not parse", () => {
    localStorage.setItem(MIC_SETTINGS_KEY, "{oops");
    expect(getMicSettings()).toEqual(DEFAULT_MIC_SETTINGS);
  });

  it("debounces writes by 300 ms and notifies at once", () => {
    const seen: number[] = [];
    subscribeMicSettings((s) => seen.push(s.gateThreshold));
    updateMicSettings({ gateThreshold: -30 });
    updateMicSettings({ gateThreshold: -20 });
    expect(seen).toEqual([-30, -20]);
    vi.advanceTimersByTime(299);
    expect(localStorage.getItem(MIC_SETTINGS_KEY)).toBeNull();
    vi.advanceTimersByTime(1);
    expect(JSON.parse(localStorage.getItem(MIC_SETTINGS_KEY)!).gateThreshold).toBe(-20);
  });

  it("an immediate write cancels the pending one; a flush writes what is pending", () => {
    updateMicSettings({ gateFloor: -10 });
    updateMicSettings({ gateFloor: -12 }, "immediate");
    expect(JSON.parse(localStorage.getItem(MIC_SETTINGS_KEY)!).gateFloor).toBe(-12);
    updateMicSettings({ gateFloor: -14 });
    flushMicSettings();
    expect(JSON.parse(localStorage.getItem(MIC_SETTINGS_KEY)!).gateFloor).toBe(-14);
  });

  it("merges a partial gain config over the current one", () => {
    updateMicSettings({ automaticGainControlConfig: { maxGainDb: 10 } });
    expect(getMicSettings().automaticGainControlConfig).toMatchObject({ maxGainDb: 10, initialGainDb: 10, headroomDb: 5 });
  });
});
