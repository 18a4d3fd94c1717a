// The microphone under the host's call engine: the host captures the chosen device and runs the
// same chain natively, so the page opens no device. It sends the chain the same numbered
// settings the worklet takes and reads the chain's statistics back into the pipeline status that
// the settings screens and the tuning panel show.
import { readChainStatus, STAT_NAMES, type ChainStatus } from "../mic/chainStatus";
import type { MicPipeline, MicPipelineOptions } from "../mic/micPipeline";
import { beginMicPipelineGeneration, updateMicPipelineStatus } from "../mic/micPipelineStatus";
import { changedSettingPairs, normaliseMicSettings, settingPairs, SETTING_DEVICE_MUTED, SETTING_PUSH_TO_TALK, type MicSettings } from "../mic/micSettings";
import { getMicSettings } from "../mic/micSettingsStore";
import { hostErrorText, type HostStats, type HostVoiceBridge } from "./hostVoiceBridge";

// Often enough for the meters and the speaking ring, rarely enough that the host's statistics
// walk stays cheap (the worklet posts every 64 ms, but from inside the page).
export const STATUS_POLL_MS = 200;

export interface HostMicPipeline extends MicPipeline {
  /** Sends every setting again: the chain of a newly published microphone starts from its defaults. */
  resend(): void;
  /** Until cleaned up. */
  live(): boolean;
}

export function chainStatusOf(chain: HostStats["chain"]): ChainStatus | null {
  if (!chain || typeof chain !== "object") return null;
  return readChainStatus(STAT_NAMES.map((name) => (typeof chain[name] === "boolean" ? Number(chain[name]) : chain[name])));
}

/**
 * `switching`: a call is running on another microphone, which the host moves to this one at once;
 * when it refuses, the call keeps the one it has and this fails.
 */
export async function createHostMicPipeline(
  bridge: HostVoiceBridge,
  deviceId: string | null,
  options: MicPipelineOptions = {},
  switching = false,
): Promise<HostMicPipeline> {
  let settings = normaliseMicSettings(options.settings ?? getMicSettings());
  try {
    await bridge.invoke("set_devices", { input: deviceId, output: null });
  } catch (error) {
    if (switching) throw new Error(hostErrorText(error));
    // As a refused device in the browser: the call starts with what the system gives.
    console.warn("[mic] the host could not choose the microphone, using the default", hostErrorText(error));
    if (deviceId !== null) await bridge.invoke("set_devices", { input: null, output: null }).catch(() => undefined);
  }
  const generation = beginMicPipelineGeneration(settings);
  let stopped = false;
  let muted = false;
  let chainStatus: ChainStatus | null = null;
  let level = 0;

  const send = (id: number, value: number) =>
    void bridge.invoke("set_mic_setting", { id, value }).catch((error) => console.warn(`[mic] setting ${id} refused:`, hostErrorText(error)));
  const sendAll = () => {
    for (const [id, value] of settingPairs(settings)) send(id, value);
    send(SETTING_DEVICE_MUTED, muted ? 1 : 0);
  };
  sendAll();
  updateMicPipelineStatus(generation, { denoiseApplied: true });

  let polling = false;
  const poll = setInterval(() => {
    if (polling || stopped) return;
    polling = true;
    bridge
      .invoke<HostStats>("stats")
      .then((stats) => {
        if (stopped) return;
        chainStatus = chainStatusOf(stats?.chain) ?? chainStatus;
        const db = chainStatus?.levelDb ?? stats?.inputLevelDb;
        level = typeof db === "number" && Number.isFinite(db) ? Math.min(1, 10 ** (db / 20)) : 0;
        if (chainStatus) updateMicPipelineStatus(generation, { status: chainStatus });
      })
      // Before the call is up there are no statistics yet.
      .catch(() => undefined)
      .finally(() => (polling = false));
  }, STATUS_POLL_MS);

  const setSettings = (next: MicSettings) => {
    if (stopped) return;
    const normalised = normaliseMicSettings(next);
    const previous = settings;
    settings = normalised;
    const patch: Parameters<typeof updateMicPipelineStatus>[1] = { settings };
    if (normalised.noiseCancellation && !previous.noiseCancellation) patch.autoDisabledCode = null;
    updateMicPipelineStatus(generation, patch);
    for (const [id, value] of changedSettingPairs(previous, normalised)) send(id, value);
  };

  return {
    track: null,
    cleanup() {
      if (stopped) return;
      stopped = true;
      clearInterval(poll);
      updateMicPipelineStatus(generation, { active: false, status: null });
    },
    // The host plays nothing of the microphone back; its far-end reference is its own playback.
    enableMonitor: () => undefined,
    disableMonitor: () => undefined,
    setReferenceStream: () => undefined,
    getCaptureSettings: () => null,
    getMicLevel: () => level,
    setSettings,
    getSettings: () => settings,
    setPushToTalk: (pressed) => send(SETTING_PUSH_TO_TALK, pressed ? 1 : 0),
    setDeviceMuted(next) {
      muted = next;
      send(SETTING_DEVICE_MUTED, next ? 1 : 0);
    },
    getChainStatus: () => chainStatus,
    setDenoise: (on) => setSettings({ ...settings, noiseCancellation: on }),
    denoiseApplied: () => true,
    resend: () => void (stopped || sendAll()),
    live: () => !stopped,
  };
}
