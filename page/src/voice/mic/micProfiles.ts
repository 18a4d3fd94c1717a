// One settings profile per microphone: the fields that depend on the device, kept for at most
// 24 devices (least recently written dropped), applied when the user picks that microphone.
import { useAppStore } from "../../core/store/appStore";
import { showToast } from "../../core/widgets";
import { DEFAULT_MIC_SETTINGS, normaliseMicSettings, type MicSettings } from "./micSettings";
import { getMicSettings, subscribeMicSettings, updateMicSettings, type MicSettingsPatch } from "./micSettingsStore";

export const MIC_PROFILES_KEY = "lumetta-mic-profiles";
export const MAX_MIC_PROFILES = 24;
const MAX_KEY_LENGTH = 300;
export const DEFAULT_PROFILE_KEY = "default";
export const NEW_MICROPHONE_TEXT =
  "New microphone: using the standard settings. If it does not sound right, try Settings > General > Microphone processing > Test my microphone.";

export const PROFILE_FIELDS = [
  "echoCancellation",
  "noiseSuppression",
  "automaticGainControl",
  "automaticGainControlConfig",
  "highPassFilter",
  "builtinProcessing",
  "noiseSuppressionLevel",
  "noiseCancellation",
  "noiseCanceller",
  "denoiseSeesRawAudio",
  "residualSuppression",
  "clickSuppression",
  "clickLookahead",
  "gateEnabled",
  "gateThreshold",
  "gateFloor",
  "gateRatio",
  "vadThreshold",
  "noInputThreshold",
] as const satisfies readonly (keyof MicSettings)[];

export type MicProfile = Pick<MicSettings, (typeof PROFILE_FIELDS)[number]>;

export function profileOf(settings: MicSettings): MicProfile {
  const profile = {} as Record<string, unknown>;
  for (const field of PROFILE_FIELDS) profile[field] = settings[field];
  return profile as MicProfile;
}

export const DEFAULT_PROFILE: MicProfile = profileOf(normaliseMicSettings(DEFAULT_MIC_SETTINGS));

function sortedJson(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(sortedJson).join(",")}]`;
  if (value && typeof value === "object") {
    const entries = Object.entries(value as Record<string, unknown>).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
    return `{${entries.map(([k, v]) => `${JSON.stringify(k)}:${sortedJson(v)}`).join(",")}}`;
  }
  return JSON.stringify(value);
}

export const sameProfile = (a: MicSettings, b: MicSettings) => sortedJson(profileOf(a)) === sortedJson(profileOf(b));

/** Stored profiles in their order (oldest written first); bad entries are skipped. */
export function readMicProfiles(): Map<string, MicProfile> {
  const profiles = new Map<string, MicProfile>();
  let parsed: unknown;
  try {
    parsed = JSON.parse(window.localStorage.getItem(MIC_PROFILES_KEY) ?? "{}");
  } catch {
    return profiles;
  }
  if (!parsed || typeof parsed !== "object" || Array.isArray(parsed)) return profiles;
  for (const [key, value] of Object.entries(parsed as Record<string, unknown>)) {
    if (key.length === 0 || key.length > MAX_KEY_LENGTH) continue;
    if (!value || typeof value !== "object" || Array.isArray(value)) continue;
    profiles.set(key, profileOf(normaliseMicSettings({ ...DEFAULT_MIC_SETTINGS, ...value })));
  }
  return profiles;
}

export function writeMicProfile(key: string, profile: MicProfile): void {
  if (key.length === 0 || key.length > MAX_KEY_LENGTH) return;
  const profiles = readMicProfiles();
  profiles.delete(key);
  profiles.set(key, profile);
  const kept = [...profiles].slice(-MAX_MIC_PROFILES);
  try {
    window.localStorage.setItem(MIC_PROFILES_KEY, JSON.stringify(Object.fromEntries(kept)));
  } catch {
    // Storage failures leave the settings in memory as they are.
  }
}

let currentKey = DEFAULT_PROFILE_KEY;
let ensured = false;
let unsubscribe: (() => void) | null = null;

export const currentMicProfileKey = () => currentKey;

const applyProfile = (profile: MicProfile) => updateMicSettings(profile as MicSettingsPatch, "immediate");

export function ensureMicProfiles(): void {
  if (ensured) return;
  ensured = true;
  const stored = readMicProfiles().get(currentKey);
  if (stored) applyProfile(stored);
  else writeMicProfile(currentKey, profileOf(getMicSettings()));
  unsubscribe = subscribeMicSettings((settings) => writeMicProfile(currentKey, profileOf(settings)));
}

export function switchMicProfile(deviceId: string | null): void {
  ensureMicProfiles();
  writeMicProfile(currentKey, profileOf(getMicSettings()));
  currentKey = deviceId ?? DEFAULT_PROFILE_KEY;
  const stored = readMicProfiles().get(currentKey);
  applyProfile(stored ?? DEFAULT_PROFILE);
  useAppStore.getState().setMicDeviceId(deviceId);
  if (!stored) showToast(NEW_MICROPHONE_TEXT, 7_000);
}

export function resetMicProfile(): void {
  applyProfile(DEFAULT_PROFILE);
}

export function resetMicProfilesForTests(): void {
  unsubscribe?.();
  unsubscribe = null;
  ensured = false;
  currentKey = DEFAULT_PROFILE_KEY;
}
