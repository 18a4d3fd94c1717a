// The microphone settings record: every key with its default and clamp, the setting ids the
// chain understands, the browser capture constraints a record asks for, and the current record
// with its persistence.
export interface AgcConfig {
  enabled: boolean;
  useAgc2: boolean;
  enableAnalog: boolean;
  enableDigital: boolean;
  headroomDb: number;
  maxGainDb: number;
  initialGainDb: number;
  maxGainChangeDbPerSecond: number;
  maxOutputNoiseLevelDbfs: number;
  fixedGainDb: number;
}

export interface MicSettings {
  echoCancellation: boolean;
  noiseSuppression: boolean;
  automaticGainControl: boolean;
  automaticGainControlConfig: AgcConfig;
  highPassFilter: boolean;
  builtinProcessing: boolean;
  noiseSuppressionLevel: number;
  streamDelayMs: number;
  echoReferenceMode: "mix";
  noiseCancellation: boolean;
  noiseCanceller: "rnnoise" | "deepfilternet";
  denoiseSeesRawAudio: boolean;
  residualSuppression: number;
  clickSuppression: number;
  clickLookahead: boolean;
  gateEnabled: boolean;
  gateThreshold: number;
  gateFloor: number;
  gateRatio: number;
  noiseCancellationDuringProcessing: boolean;
  skipNoiseCancellationIfMuted: boolean;
  inputMode: "voiceActivity" | "pushToTalk";
  vadThreshold: number;
  vadAutoThreshold: number;
  vadUseDetector: boolean;
  vadActivationThreshold: number;
  vadLeading: number;
  vadTrailing: number;
  pttReleaseDelay: number;
  noInputThreshold: number;
}

export const DEFAULT_AGC_CONFIG: Readonly<AgcConfig> = Object.freeze({
  enabled: true,
  useAgc2: false,
  enableAnalog: false,
  enableDigital: true,
  headroomDb: 5,
  maxGainDb: 50,
  initialGainDb: 15,
  maxGainChangeDbPerSecond: 6,
  maxOutputNoiseLevelDbfs: -50,
  fixedGainDb: 0,
});

export const DEFAULT_MIC_SETTINGS: Readonly<MicSettings> = Object.freeze({
  echoCancellation: true,
  noiseSuppression: true,
  automaticGainControl: true,
  automaticGainControlConfig: DEFAULT_AGC_CONFIG,
  highPassFilter: true,
  builtinProcessing: false,
  noiseSuppressionLevel: 2,
  streamDelayMs: 0,
  echoReferenceMode: "mix",
  noiseCancellation: false,
  noiseCanceller: "rnnoise",
  denoiseSeesRawAudio: true,
  residualSuppression: 50,
  clickSuppression: 70,
  clickLookahead: false,
  gateEnabled: false,
  gateThreshold: -45,
  gateFloor: -30,
  gateRatio: 4,
  noiseCancellationDuringProcessing: false,
  skipNoiseCancellationIfMuted: false,
  inputMode: "voiceActivity",
  vadThreshold: -40,
  vadAutoThreshold: 3,
  vadUseDetector: true,
  vadActivationThreshold: 0.5,
  vadLeading: 5,
  vadTrailing: 25,
  pttReleaseDelay: 20,
  noInputThreshold: -100,
} as MicSettings);

type NumberRule = readonly [min: number, max: number, rounded?: boolean];

const NUMBER_RULES: Partial<Record<keyof MicSettings, NumberRule>> = {
  noiseSuppressionLevel: [0, 3, true],
  streamDelayMs: [0, 500, true],
  residualSuppression: [0, 100, true],
  clickSuppression: [0, 100, true],
  gateThreshold: [-100, 0],
  gateFloor: [-60, 0],
  gateRatio: [1, 20],
  vadThreshold: [-100, 0],
  vadAutoThreshold: [0, 4, true],
  vadActivationThreshold: [0, 1],
  vadLeading: [0, 100, true],
  vadTrailing: [0, 1000, true],
  pttReleaseDelay: [0, 1000, true],
  noInputThreshold: [-100, 0],
};

const AGC_RULES: Partial<Record<keyof AgcConfig, NumberRule>> = {
  headroomDb: [0, 20],
  maxGainDb: [1, 50],
  initialGainDb: [0, 50],
  maxGainChangeDbPerSecond: [0.5, 20],
  maxOutputNoiseLevelDbfs: [-90, 0],
  fixedGainDb: [0, 49.5],
};

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function numberOr(value: unknown, fallback: number, rule: NumberRule): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return fallback;
  const clamped = Math.min(rule[1], Math.max(rule[0], value));
  return rule[2] ? Math.round(clamped) : clamped;
}

function normaliseFlat<T extends object>(input: unknown, defaults: Readonly<T>, rules: Partial<Record<keyof T, NumberRule>>): T {
  const source = isObject(input) ? input : {};
  const out = { ...defaults } as Record<string, unknown>;
  for (const [key, fallback] of Object.entries(defaults)) {
    const value = source[key];
    const rule = rules[key as keyof T];
    if (typeof fallback === "number") out[key] = numberOr(value, fallback, rule ?? [-Infinity, Infinity]);
    else if (typeof fallback === "boolean") out[key] = typeof value === "boolean" ? value : fallback;
  }
  return out as T;
}

export function normaliseAgcConfig(input: unknown): AgcConfig {
  const config = normaliseFlat<AgcConfig>(input, DEFAULT_AGC_CONFIG, AGC_RULES);
  config.initialGainDb = Math.min(config.initialGainDb, config.maxGainDb);
  return config;
}

export function normaliseMicSettings(input: unknown): MicSettings {
  const source = isObject(input) ? input : {};
  const record = normaliseFlat<MicSettings>(source, DEFAULT_MIC_SETTINGS, NUMBER_RULES);
  record.automaticGainControlConfig = normaliseAgcConfig(source.automaticGainControlConfig);
  record.echoReferenceMode = "mix";
  record.noiseCanceller = source.noiseCanceller === "deepfilternet" ? "deepfilternet" : "rnnoise";
  record.inputMode = source.inputMode === "pushToTalk" ? "pushToTalk" : "voiceActivity";
  return record;
}

/** Setting ids of the chain for the values outside the record. */
export const SETTING_DEVICE_MUTED = 100;
export const SETTING_PUSH_TO_TALK = 101;

const flag = (on: boolean) => (on ? 1 : 0);

/** Every (setting id, value) pair of a record, always in the same order; id 12 is never sent. */
export function settingPairs(s: MicSettings): [number, number][] {
  const agc = s.automaticGainControlConfig;
  return [
    [0, flag(s.echoCancellation)],
    [1, flag(s.noiseSuppression)],
    [2, flag(s.automaticGainControl && agc.enabled)],
    [3, flag(s.highPassFilter)],
    [4, flag(s.noiseCancellation)],
    [5, flag(s.noiseCancellationDuringProcessing)],
    [6, flag(s.skipNoiseCancellationIfMuted)],
    [7, s.inputMode === "pushToTalk" ? 2 : 1],
    [8, s.vadThreshold],
    [9, s.vadAutoThreshold],
    [10, flag(s.vadUseDetector)],
    [11, s.vadActivationThreshold],
    [13, s.vadLeading],
    [14, s.vadTrailing],
    [15, s.pttReleaseDelay],
    [16, s.noInputThreshold],
    [17, flag(s.builtinProcessing)],
    [18, s.noiseSuppressionLevel],
    [19, s.streamDelayMs],
    [20, flag(agc.useAgc2)],
    [21, flag(agc.enableAnalog)],
    [22, flag(agc.enableDigital)],
    [23, agc.headroomDb],
    [24, agc.maxGainDb],
    [25, agc.initialGainDb],
    [26, agc.maxGainChangeDbPerSecond],
    [27, agc.maxOutputNoiseLevelDbfs],
    [28, agc.fixedGainDb],
    [29, s.residualSuppression],
    [30, 0],
    [31, s.clickSuppression],
    [32, flag(s.clickLookahead)],
    [33, flag(s.gateEnabled)],
    [34, s.gateThreshold],
    [35, s.gateFloor],
    [36, s.gateRatio],
  ];
}

/** The pairs of `next` whose id or value differs from `previous` at the same position. */
export function changedSettingPairs(previous: MicSettings, next: MicSettings): [number, number][] {
  const before = settingPairs(previous);
  return settingPairs(next).filter(([id, value], i) => before[i]?.[0] !== id || before[i]?.[1] !== value);
}

export interface CaptureProcessing {
  echoCancellation: boolean;
  noiseSuppression: boolean;
  autoGainControl: boolean;
}

/** What the browser's own processing should do for a record; without the chain Denoise cannot see raw audio. */
export function captureProcessing(s: MicSettings, chainAvailable: boolean): CaptureProcessing {
  const browser = !s.builtinProcessing;
  const raw = browser && s.noiseCancellation && s.denoiseSeesRawAudio && chainAvailable;
  return {
    echoCancellation: browser && s.echoCancellation,
    noiseSuppression: browser && s.noiseSuppression && !raw,
    autoGainControl: browser && s.automaticGainControl && s.automaticGainControlConfig.enabled && !raw,
  };
}

export const sameCaptureProcessing = (a: CaptureProcessing, b: CaptureProcessing) =>
  a.echoCancellation === b.echoCancellation && a.noiseSuppression === b.noiseSuppression && a.autoGainControl === b.autoGainControl;
