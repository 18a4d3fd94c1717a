// The microphone a call publishes: the device opened with constraints from the settings, run
// through the chain (the "noise-suppressor" worklet hosting the WebAssembly module) and taken
// from a media-stream destination. Without the chain the raw device track is published.
import { decodeChainEvent, logChainEvent, readChainStatus, type ChainEvent, type ChainStatus } from "./chainStatus";
import { beginMicPipelineGeneration, updateMicPipelineStatus } from "./micPipelineStatus";
import {
  SETTING_DEVICE_MUTED,
  SETTING_PUSH_TO_TALK,
  captureProcessing,
  changedSettingPairs,
  normaliseMicSettings,
  sameCaptureProcessing,
  settingPairs,
  type CaptureProcessing,
  type MicSettings,
} from "./micSettings";
import { getMicSettings } from "./micSettingsStore";

export const WORKLET_PATH = "/audio-worklet.js";
export const WASM_PATH = "/wasm/audio-native.wasm";
const MONITOR_GAIN = 0.8;
const LEVEL_SAMPLES = 2048;

export interface MicPipelineOptions {
  settings?: MicSettings;
  inputStream?: MediaStream;
  referenceStream?: MediaStream | null;
  onEvent?: (event: ChainEvent) => void;
}

export interface MicPipeline {
  /** The track to publish; null where the host's call engine captures and sends the microphone. */
  track: MediaStreamTrack | null;
  cleanup(): void;
  enableMonitor(): void;
  disableMonitor(): void;
  getMicLevel(): number;
  setSettings(settings: MicSettings): void;
  getSettings(): MicSettings;
  setPushToTalk(pressed: boolean): void;
  setDeviceMuted(muted: boolean): void;
  getChainStatus(): ChainStatus | null;
  setReferenceStream(stream: MediaStream | null): void;
  getCaptureSettings(): MediaTrackSettings | null;
  setDenoise(on: boolean): void;
  denoiseApplied(): boolean;
}

/** The page's own pipeline always has a track to publish. */
export interface BrowserMicPipeline extends MicPipeline {
  track: MediaStreamTrack;
}

interface ChainAssets {
  script: string;
  module: WebAssembly.Module;
}

async function fetchOk(path: string, name: string): Promise<Response> {
  const response = await fetch(path);
  if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
  return response;
}

/** Fetches and compiles the chain's assets; a failure is the chain error the status shows. */
export async function loadChainAssets(): Promise<ChainAssets> {
  const [script, wasm] = await Promise.all([
    fetchOk(WORKLET_PATH, "audio-worklet.js").then((r) => r.text()),
    fetchOk(WASM_PATH, "audio-native.wasm").then((r) => r.arrayBuffer()),
  ]);
  return { script, module: await WebAssembly.compile(wasm) };
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

function constraintsFor(p: CaptureProcessing, deviceId: string | null, exact: boolean): MediaTrackConstraints {
  const value = (on: boolean) => (exact ? { exact: on } : { ideal: on });
  const constraints: MediaTrackConstraints = {
    echoCancellation: value(p.echoCancellation),
    noiseSuppression: value(p.noiseSuppression),
    autoGainControl: value(p.autoGainControl),
    channelCount: exact ? { exact: 1 } : { ideal: 1 },
  };
  if (deviceId) constraints.deviceId = { exact: deviceId };
  return constraints;
}

async function openDevice(p: CaptureProcessing, deviceId: string | null): Promise<MediaStream> {
  try {
    return await navigator.mediaDevices.getUserMedia({ audio: constraintsFor(p, deviceId, false) });
  } catch {
    console.warn("[mic] constrained getUserMedia failed, retrying with minimal constraints");
    return navigator.mediaDevices.getUserMedia({ audio: deviceId ? { deviceId: { exact: deviceId } } : true });
  }
}

export async function createMicPipeline(deviceId: string | null, options: MicPipelineOptions = {}): Promise<BrowserMicPipeline> {
  let settings = normaliseMicSettings(options.settings ?? getMicSettings());
  let assets: ChainAssets | null = null;
  let chainError: string | null = null;
  try {
    assets = await loadChainAssets();
  } catch (error) {
    chainError = errorText(error);
    console.warn("[mic] RNNoise unavailable", chainError);
  }
  let chainRunning = assets !== null;

  // Without the chain Denoise asks the browser for its own noise suppression instead.
  const processingOf = (s: MicSettings): CaptureProcessing => {
    const p = captureProcessing(s, chainRunning);
    if (!chainRunning && s.noiseCancellation && !s.builtinProcessing) p.noiseSuppression = true;
    return p;
  };

  const ownsDevice = !options.inputStream;
  let deviceStream = options.inputStream ?? (await openDevice(processingOf(settings), deviceId));
  let inEffect = processingOf(settings);
  const deviceTrack = () => deviceStream.getAudioTracks()[0] ?? null;
  const rate = deviceTrack()?.getSettings().sampleRate || 48_000;
  const context = new AudioContext({ sampleRate: rate });
  let source = context.createMediaStreamSource(deviceStream);
  let monitorSource: MediaStreamAudioSourceNode | null = null;
  const monitorGain = context.createGain();
  monitorGain.gain.value = MONITOR_GAIN;
  monitorGain.connect(context.destination);
  const analyser = context.createAnalyser();
  analyser.fftSize = LEVEL_SAMPLES;
  const levelBuffer = new Float32Array(LEVEL_SAMPLES);
  source.connect(analyser);

  const generation = beginMicPipelineGeneration(settings);
  let stopped = false;
  let node: AudioWorkletNode | null = null;
  let destination: MediaStreamAudioDestinationNode | null = null;
  let referenceStream = options.referenceStream ?? null;
  let referenceSource: MediaStreamAudioSourceNode | null = null;
  let userMuted = false;
  let chainStatus: ChainStatus | null = null;

  const send = (key: number, value: number) => node?.port.postMessage({ type: "setting", key, value });
  const sendMute = () => {
    const track = deviceTrack();
    send(SETTING_DEVICE_MUTED, userMuted || track?.muted === true ? 1 : 0);
  };
  const chainUnavailable = (message: string) => {
    chainRunning = false;
    updateMicPipelineStatus(generation, { denoiseApplied: false, workletError: message });
  };

  const connectReference = () => {
    referenceSource?.disconnect();
    referenceSource = null;
    if (!node || !settings.builtinProcessing || !referenceStream || referenceStream.getAudioTracks().length === 0) return;
    referenceSource = context.createMediaStreamSource(referenceStream);
    referenceSource.connect(node, 0, 1);
  };

  const onMessage = (event: MessageEvent) => {
    const data = event.data as { type?: string; stats?: unknown; events?: unknown; message?: unknown } | null;
    if (stopped || !data) return;
    if (data.type === "error") {
      console.warn("[mic] worklet failed to start", data.message);
      chainUnavailable(typeof data.message === "string" && data.message ? data.message : "unknown error");
      return;
    }
    if (data.type !== "status") return;
    chainStatus = readChainStatus(Array.isArray(data.stats) ? data.stats : []);
    updateMicPipelineStatus(generation, { status: chainStatus });
    for (const value of Array.isArray(data.events) ? data.events : []) {
      if (typeof value !== "number") continue;
      const decoded = decodeChainEvent(value);
      logChainEvent(decoded, chainStatus);
      if (decoded.kind === 1 && "code" in decoded && (decoded.code === 1 || decoded.code === 5)) {
        const on = chainStatus.noiseCancellationEnabled;
        settings = { ...settings, noiseCancellation: on };
        updateMicPipelineStatus(generation, { settings, autoDisabledCode: on ? null : decoded.code });
        void applyConstraintsIfChanged();
      }
      options.onEvent?.(decoded);
    }
  };

  if (assets) {
    const blobUrl = URL.createObjectURL(new Blob([assets.script], { type: "text/javascript" }));
    try {
      await context.audioWorklet.addModule(blobUrl);
      node = new AudioWorkletNode(context, "noise-suppressor", {
        numberOfInputs: 2,
        numberOfOutputs: 1,
        outputChannelCount: [1],
        processorOptions: { wasmModule: assets.module },
      });
    } catch (error) {
      console.warn("[mic] RNNoise worklet unavailable, passing audio through unprocessed", error);
      chainError = errorText(error) || "audio worklet did not start";
      node = null;
    } finally {
      URL.revokeObjectURL(blobUrl);
    }
  }

  let track: MediaStreamTrack;
  if (node) {
    node.port.onmessage = onMessage;
    updateMicPipelineStatus(generation, { denoiseApplied: true });
    for (const [key, value] of settingPairs(settings)) send(key, value);
    connectReference();
    sendMute();
    source.connect(node, 0, 0);
    destination = context.createMediaStreamDestination();
    node.connect(destination);
    node.connect(analyser);
    track = destination.stream.getAudioTracks()[0]!;
  } else {
    chainRunning = false;
    updateMicPipelineStatus(generation, { denoiseApplied: false, workletError: chainError ?? "audio worklet did not start" });
    track = deviceTrack()!;
  }

  const watchDeviceTrack = () => {
    const t = deviceTrack();
    if (!t) return;
    t.addEventListener("mute", sendMute);
    t.addEventListener("unmute", sendMute);
  };
  watchDeviceTrack();

  // Reopening the device: one at a time; a request during a reopen runs the loop once more.
  let reopening = false;
  let reopenAgain = false;
  const replaceDevice = (stream: MediaStream) => {
    const old = deviceStream;
    deviceStream = stream;
    source.disconnect();
    source = context.createMediaStreamSource(stream);
    source.connect(analyser);
    if (node) source.connect(node, 0, 0);
    if (monitorSource) {
      monitorSource.disconnect();
      monitorSource = context.createMediaStreamSource(stream);
      monitorSource.connect(monitorGain);
    }
    for (const t of old.getTracks()) t.stop();
    watchDeviceTrack();
    sendMute();
  };
  const reopen = async () => {
    if (reopening) {
      reopenAgain = true;
      return;
    }
    reopening = true;
    do {
      reopenAgain = false;
      const wanted = processingOf(settings);
      try {
        const stream = await navigator.mediaDevices.getUserMedia({ audio: constraintsFor(wanted, deviceId, true) });
        if (stopped) stream.getTracks().forEach((t) => t.stop());
        else replaceDevice(stream);
      } catch {
        if (stopped) break;
        console.warn("[mic] exact re-open failed, re-opening with a gap");
        for (const t of deviceStream.getTracks()) t.stop();
        try {
          const stream = await navigator.mediaDevices.getUserMedia({ audio: constraintsFor(wanted, deviceId, false) });
          if (stopped) stream.getTracks().forEach((t) => t.stop());
          else replaceDevice(stream);
        } catch {
          console.warn("[mic] could not re-open the microphone");
        }
      }
      inEffect = wanted;
    } while (reopenAgain && !stopped);
    reopening = false;
  };

  async function applyConstraintsIfChanged(): Promise<void> {
    const wanted = processingOf(settings);
    if (sameCaptureProcessing(wanted, inEffect)) return;
    // Without the chain the published track is the device track itself, so it is never swapped.
    if (ownsDevice && node) return reopen();
    inEffect = wanted;
    try {
      await deviceTrack()?.applyConstraints(constraintsFor(wanted, deviceId, false));
    } catch (error) {
      console.warn("[mic] applyConstraints failed", error);
    }
  }

  const setSettings = (next: MicSettings) => {
    if (stopped) return;
    const normalised = normaliseMicSettings(next);
    const previous = settings;
    settings = normalised;
    void applyConstraintsIfChanged();
    const patch: Parameters<typeof updateMicPipelineStatus>[1] = { settings };
    if (normalised.noiseCancellation && !previous.noiseCancellation) patch.autoDisabledCode = null;
    updateMicPipelineStatus(generation, patch);
    for (const [key, value] of changedSettingPairs(previous, normalised)) send(key, value);
    if (previous.builtinProcessing !== normalised.builtinProcessing) connectReference();
  };

  return {
    track,
    cleanup() {
      if (stopped) return;
      stopped = true;
      updateMicPipelineStatus(generation, { active: false, status: null });
      for (const n of [source, monitorSource, monitorGain, analyser, node, destination, referenceSource]) n?.disconnect();
      if (node) node.port.onmessage = null;
      if (ownsDevice) for (const t of deviceStream.getTracks()) t.stop();
      destination?.stream.getTracks().forEach((t) => t.stop());
      void context.close().catch(() => undefined);
    },
    enableMonitor() {
      if (stopped || monitorSource) return;
      monitorSource = context.createMediaStreamSource(deviceStream);
      monitorSource.connect(monitorGain);
    },
    disableMonitor() {
      monitorSource?.disconnect();
      monitorSource = null;
    },
    getMicLevel() {
      analyser.getFloatTimeDomainData(levelBuffer);
      let sum = 0;
      for (const v of levelBuffer) sum += v * v;
      return Math.sqrt(sum / levelBuffer.length);
    },
    setSettings,
    getSettings: () => settings,
    setPushToTalk: (pressed) => send(SETTING_PUSH_TO_TALK, pressed ? 1 : 0),
    setDeviceMuted(muted) {
      userMuted = muted;
      sendMute();
    },
    getChainStatus: () => chainStatus,
    setReferenceStream(stream) {
      referenceStream = stream;
      connectReference();
    },
    getCaptureSettings: () => deviceTrack()?.getSettings() ?? null,
    setDenoise(on) {
      setSettings({ ...settings, noiseCancellation: on });
    },
    denoiseApplied: () => chainRunning,
  };
}
