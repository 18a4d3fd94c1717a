// The one-choice noise reduction of the quick setup, derived from and written into the record.
import type { MicSettings } from "./micSettings";
import type { MicSettingsPatch } from "./micSettingsStore";

export type NoiseLevel = "off" | "standard" | "strong";

export const NOISE_LEVEL_NAMES: Readonly<Record<NoiseLevel, string>> = { off: "Off", standard: "Standard", strong: "Strong" };
export const NOISE_LEVEL_HINTS: Readonly<Record<NoiseLevel, string>> = {
  off: "Your mic is sent as it is. Best for a clean studio or headset mic in a quiet room.",
  standard: "The browser's own noise suppression. Right for most people; this is the default.",
  strong:
    "Adds neural noise cancellation. For a noisy room or a hissy mic. On some mics it can make your voice fade in and out; if people say so, go back to Standard.",
};

export const noiseLevelOf = (s: Pick<MicSettings, "noiseCancellation" | "noiseSuppression">): NoiseLevel =>
  s.noiseCancellation ? "strong" : s.noiseSuppression ? "standard" : "off";

export function noiseLevelPatch(level: NoiseLevel): MicSettingsPatch {
  if (level === "off") return { noiseSuppression: false, noiseCancellation: false };
  if (level === "standard") return { noiseSuppression: true, noiseCancellation: false };
  return { noiseSuppression: true, noiseCancellation: true };
}
