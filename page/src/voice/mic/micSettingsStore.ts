// The one current microphone settings record of the page: read once on first use, changed only
// through `updateMicSettings`, written to local storage at once or 300 ms after the last change.
import { DEFAULT_MIC_SETTINGS, normaliseMicSettings, type MicSettings } from "./micSettings";

export const MIC_SETTINGS_KEY = "lumetta-mic-processing-settings";
export const PERSIST_DEBOUNCE_MS = 300;

export type PersistMode = "debounced" | "immediate";
export type MicSettingsPatch = Partial<Omit<MicSettings, "automaticGainControlConfig">> & {
  automaticGainControlConfig?: Partial<MicSettings["automaticGainControlConfig"]>;
};
type Listener = (settings: MicSettings) => void;

let current: MicSettings | null = null;
let pendingTimer: ReturnType<typeof setTimeout> | null = null;
let flushHooked = false;
const listeners = new Set<Listener>();

function storage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

function writeNow(): void {
  if (pendingTimer !== null) clearTimeout(pendingTimer);
  pendingTimer = null;
  if (!current) return;
  try {
    storage()?.setItem(MIC_SETTINGS_KEY, JSON.stringify(current));
  } catch {
    // The record in memory stays current.
  }
}

/** A pending debounced write goes out now (page hidden or unloaded, or before a read). */
export function flushMicSettings(): void {
  if (pendingTimer !== null) writeNow();
}

function hookFlush(): void {
  if (flushHooked || typeof window === "undefined") return;
  flushHooked = true;
  window.addEventListener("pagehide", flushMicSettings);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") flushMicSettings();
  });
}

export function readStoredMicSettings(): MicSettings {
  flushMicSettings();
  let text: string | null = null;
  try {
    text = storage()?.getItem(MIC_SETTINGS_KEY) ?? null;
  } catch {
    text = null;
  }
  if (text === null) return normaliseMicSettings(DEFAULT_MIC_SETTINGS);
  try {
    return normaliseMicSettings(JSON.parse(text));
  } catch {
    return normaliseMicSettings(DEFAULT_MIC_SETTINGS);
  }
}

export function getMicSettings(): MicSettings {
  if (!current) {
    current = readStoredMicSettings();
    hookFlush();
  }
  return current;
}

export function mergeMicSettings(base: MicSettings, patch: MicSettingsPatch): MicSettings {
  return normaliseMicSettings({
    ...base,
    ...patch,
    automaticGainControlConfig: { ...base.automaticGainControlConfig, ...patch.automaticGainControlConfig },
  });
}

export function updateMicSettings(patch: MicSettingsPatch, persist: PersistMode = "debounced"): MicSettings {
  const next = mergeMicSettings(getMicSettings(), patch);
  current = next;
  if (persist === "immediate") writeNow();
  else {
    if (pendingTimer !== null) clearTimeout(pendingTimer);
    pendingTimer = setTimeout(writeNow, PERSIST_DEBOUNCE_MS);
  }
  for (const listener of [...listeners]) listener(next);
  return next;
}

export function subscribeMicSettings(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function resetMicSettingsForTests(): void {
  if (pendingTimer !== null) clearTimeout(pendingTimer);
  pendingTimer = null;
  current = null;
  listeners.clear();
}
