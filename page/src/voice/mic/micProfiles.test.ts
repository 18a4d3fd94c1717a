import { beforeEach, describe, expect, it, vi } from "vitest";
import { currentToast } from "../../core/widgets/toast";
import { useAppStore } from "../../core/store/appStore";
import { normaliseMicSettings } from "./micSettings";
import { getMicSettings, resetMicSettingsForTests, updateMicSettings } from "./micSettingsStore";
import {
  MIC_PROFILES_KEY,
  NEW_MICROPHONE_TEXT,
  ensureMicProfiles,
  profileOf,
  readMicProfiles,
  resetMicProfile,
  resetMicProfilesForTests,
  sameProfile,
  switchMicProfile,
  writeMicProfile,
} from "./micProfiles";

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  resetMicSettingsForTests();
  resetMicProfilesForTests();
});

describe("stored profiles", () => {
  it.each([
    ["an empty key", { "": { gateRatio: 2 } }, []],
    ["a key over 300 characters", { ["k".repeat(301)]: { gateRatio: 2 } }, []],
    ["a value that is not an object", { mic: 3, other: [1] }, []],
    ["a good entry", { mic: { gateRatio: 2 } }, ["mic"]],
  ])("skips %s", (_name, stored, keys) => {
    localStorage.setItem(MIC_PROFILES_KEY, JSON.stringify(stored));
    expect([...readMicProfiles().keys()]).toEqual(keys);
  });

  it("normalises each value over the defaults", () => {
    localStorage.setItem(MIC_PROFILES_KEY, JSON.stringify({ mic: { gateRatio: 99, vadTrailing: 7 } }));
    const profile = readMicProfiles().get("mic")!;
    expect(profile.gateRatio).toBe(20);
    expect(profile).not.toHaveProperty("vadTrailing");
  });

  it("a 25th profile drops the least recently written one", () => {
    for (let i = 0; i < 24; i += 1) writeMicProfile(`mic-${i}`, profileOf(getMicSettings()));
    writeMicProfile("mic-0", profileOf(getMicSettings()));
    writeMicProfile("mic-24", profileOf(getMicSettings()));
    const keys = [...readMicProfiles().keys()];
    expect(keys).toHaveLength(24);
    expect(keys).not.toContain("mic-1");
    expect(keys.slice(-2)).toEqual(["mic-0", "mic-24"]);
  });
});

describe("switching microphones", () => {
  it("restores a stored profile without a toast and remembers the old one", () => {
    ensureMicProfiles();
    updateMicSettings({ gateThreshold: -20 });
    writeMicProfile("usb", { ...profileOf(getMicSettings()), gateThreshold: -60 });
    switchMicProfile("usb");
    expect(getMicSettings().gateThreshold).toBe(-60);
    expect(currentToast()).toBeNull();
    expect(useAppStore.getState().micDeviceId).toBe("usb");
    expect(readMicProfiles().get("default")!.gateThreshold).toBe(-20);
  });

  it("a new microphone gets the standard values and the toast for 7 s", () => {
    ensureMicProfiles();
    updateMicSettings({ gateEnabled: true, vadTrailing: 50 });
    switchMicProfile("headset");
    expect(getMicSettings().gateEnabled).toBe(false);
    expect(getMicSettings().vadTrailing).toBe(50);
    expect(currentToast()?.text).toBe(NEW_MICROPHONE_TEXT);
    vi.advanceTimersByTime(7_001);
    expect(currentToast()).toBeNull();
  });

  it("a reset applies the default profile fields only", () => {
    updateMicSettings({ gateEnabled: true, inputMode: "pushToTalk" });
    resetMicProfile();
    expect(getMicSettings().gateEnabled).toBe(false);
    expect(getMicSettings().inputMode).toBe("pushToTalk");
  });

  it("compares records by their profile fields", () => {
    const a = normaliseMicSettings({});
    expect(sameProfile(a, { ...a, vadTrailing: 3 })).toBe(true);
    expect(sameProfile(a, { ...a, gateFloor: -3 })).toBe(false);
  });
});
