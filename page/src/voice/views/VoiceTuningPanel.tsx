// "Voice tuning" inside a call: the live meter and every tuning slider and toggle, grouped.
import type { ReactElement } from "react";
import { LayerNode, LayerTree, useLayerNode } from "../../core/widgets/layerTree";
import { DEFAULT_MIC_SETTINGS, type MicSettings } from "../mic/micSettings";
import { updateMicSettings, type MicSettingsPatch } from "../mic/micSettingsStore";
import { useMicPipelineStatus, useMicSettings } from "../mic/useMic";
import { LevelMeter, SliderRow, ToggleRow, formatLevel, gateStateText } from "./micControls";
import "./voice.css";

const LEVELS = ["Low", "Moderate", "High", "Very high"];
const PTT_NOTE = "Sending is push-to-talk; this applies in Voice activity mode.";
const GATE_NOTE = "Turn the Noise gate on to use this.";

interface SliderSpec {
  id: string;
  group: "gain" | "noise" | "clicks" | "gate" | "voice";
  label: string;
  min: number;
  max: number;
  step: number;
  def: number;
  delay: number;
  hint: string;
  read(s: MicSettings): number;
  write(value: number): MicSettingsPatch;
  format(value: number): string;
  note(s: MicSettings, denoiseOn: boolean): string | null;
}

const gainNote = (s: MicSettings) =>
  !s.builtinProcessing ? "Applies only with Built-in processing on." : !s.automaticGainControl ? "Turn Automatic gain control on to use this." : null;
const num = (unit: string) => (v: number) => `${Number.isInteger(v) ? v : v.toFixed(1)} ${unit}`;
const tens = (v: number) => `${v} x10 ms (${v * 10} ms)`;
const agc = (key: keyof MicSettings["automaticGainControlConfig"]) => (value: number): MicSettingsPatch => ({ automaticGainControlConfig: { [key]: value } });

export const TUNING_SLIDERS: readonly SliderSpec[] = [
  { id: "agcHeadroom", group: "gain", label: "Target level (headroom)", min: 0, max: 20, step: 0.5, def: 5, delay: 250, hint: "How far below the loudest possible level the automatic gain aims. Higher = quieter voice.", read: (s) => s.automaticGainControlConfig.headroomDb, write: agc("headroomDb"), format: num("dB"), note: gainNote },
  { id: "agcMaxGain", group: "gain", label: "Max gain", min: 1, max: 50, step: 1, def: 50, delay: 250, hint: "The most the automatic gain may boost a quiet voice. Lower this if you sound too loud.", read: (s) => s.automaticGainControlConfig.maxGainDb, write: agc("maxGainDb"), format: num("dB"), note: gainNote },
  { id: "agcInitialGain", group: "gain", label: "Starting gain", min: 0, max: 50, step: 1, def: 15, delay: 250, hint: "The boost used before the automatic gain has settled (when you start talking).", read: (s) => s.automaticGainControlConfig.initialGainDb, write: agc("initialGainDb"), format: num("dB"), note: gainNote },
  { id: "nsLevel", group: "noise", label: "Noise suppression level", min: 0, max: 3, step: 1, def: 2, delay: 250, hint: "Built-in processing only.", read: (s) => s.noiseSuppressionLevel, write: (v) => ({ noiseSuppressionLevel: v }), format: (v) => LEVELS[v] ?? String(v), note: (s) => (!s.builtinProcessing ? "Turn Built-in processing on to use this." : !s.noiseSuppression ? "Turn Noise suppression on to use this." : null) },
  { id: "residual", group: "noise", label: "Residual noise suppression", min: 0, max: 100, step: 5, def: 50, delay: 50, hint: "Quiets what Denoise leaves between words. 0 = off.", read: (s) => s.residualSuppression, write: (v) => ({ residualSuppression: v }), format: num("%"), note: (_s, denoise) => (denoise ? null : "Turn Denoise on to use this.") },
  { id: "click", group: "clicks", label: "Click & keystroke suppression", min: 0, max: 100, step: 5, def: 70, delay: 50, hint: "How strongly mouse clicks and key presses are lowered. 0 = off.", read: (s) => s.clickSuppression, write: (v) => ({ clickSuppression: v }), format: num("%"), note: () => null },
  { id: "gateThreshold", group: "gate", label: "Gate threshold", min: -80, max: -10, step: 1, def: -45, delay: 50, hint: "Sounds quieter than this are lowered. The red marker on the meter shows it.", read: (s) => s.gateThreshold, write: (v) => ({ gateThreshold: v }), format: num("dBFS"), note: (s) => (s.gateEnabled ? null : GATE_NOTE) },
  { id: "gateFloor", group: "gate", label: "Gate floor", min: -60, max: -6, step: 1, def: -30, delay: 50, hint: "The most the gate lowers the sound.", read: (s) => s.gateFloor, write: (v) => ({ gateFloor: v }), format: num("dB"), note: (s) => (s.gateEnabled ? null : GATE_NOTE) },
  { id: "gateRatio", group: "gate", label: "Gate ratio", min: 1, max: 10, step: 0.5, def: 4, delay: 50, hint: "How firmly sound below the threshold is lowered (2 gentle, 8 firm).", read: (s) => s.gateRatio, write: (v) => ({ gateRatio: v }), format: num(": 1"), note: (s) => (s.gateEnabled ? null : GATE_NOTE) },
  { id: "vadThreshold", group: "voice", label: "Level threshold", min: -100, max: 0, step: 1, def: -40, delay: 50, hint: "Only effective when Automatic sensitivity is OFF.", read: (s) => s.vadThreshold, write: (v) => ({ vadThreshold: v }), format: num("dBFS"), note: (s) => (s.vadAutoThreshold < 4 ? "Only effective when Automatic sensitivity is OFF." : null) },
  { id: "vadLeading", group: "voice", label: "Keep before speech", min: 0, max: 50, step: 1, def: 5, delay: 50, hint: "Audio kept from just before speech is detected, so the first word is not cut. Longer = more delay.", read: (s) => s.vadLeading, write: (v) => ({ vadLeading: v }), format: tens, note: () => null },
  { id: "vadTrailing", group: "voice", label: "Keep after speech", min: 0, max: 100, step: 1, def: 25, delay: 50, hint: "How long sending continues after you stop talking.", read: (s) => s.vadTrailing, write: (v) => ({ vadTrailing: v }), format: tens, note: () => null },
  { id: "vadStrictness", group: "voice", label: "Detection strictness", min: 0, max: 3, step: 1, def: 3, delay: 50, hint: "Used by the simple speech detector that takes over when the neural voice detector is off or cannot start. Higher = stricter (fewer false triggers).", read: (s) => Math.min(s.vadAutoThreshold, 3), write: (v) => ({ vadAutoThreshold: v }), format: (v) => LEVELS[v] ?? String(v), note: (s) => (s.vadAutoThreshold < 4 ? null : "Turn Automatic sensitivity on to use this.") },
];

const GROUPS = [
  ["gain", "Gain"],
  ["noise", "Noise"],
  ["clicks", "Clicks"],
  ["gate", "Noise gate"],
  ["voice", "Voice activity / input"],
] as const;

/** One write that puts every slider and toggle but Denoise back to its default. */
export function tuningResetPatch(): MicSettingsPatch {
  const d = DEFAULT_MIC_SETTINGS;
  return {
    automaticGainControl: d.automaticGainControl,
    builtinProcessing: d.builtinProcessing,
    clickLookahead: d.clickLookahead,
    gateEnabled: d.gateEnabled,
    vadAutoThreshold: d.vadAutoThreshold,
    automaticGainControlConfig: { headroomDb: 5, maxGainDb: 50, initialGainDb: 15 },
    noiseSuppressionLevel: d.noiseSuppressionLevel,
    residualSuppression: d.residualSuppression,
    clickSuppression: d.clickSuppression,
    gateThreshold: d.gateThreshold,
    gateFloor: d.gateFloor,
    gateRatio: d.gateRatio,
    vadThreshold: d.vadThreshold,
    vadLeading: d.vadLeading,
    vadTrailing: d.vadTrailing,
  };
}

interface VoiceTuningPanelProps {
  denoiseOn: boolean;
  setDenoise: (on: boolean) => void;
  onClose: () => void;
  fill?: boolean;
}

// A layer of its own: Escape closes the panel, and only it while a menu or dialog over it is closed first.
export function VoiceTuningPanel(props: VoiceTuningPanelProps) {
  return (
    <LayerTree>
      <TuningPanel {...props} />
    </LayerTree>
  );
}

function TuningPanel(props: VoiceTuningPanelProps) {
  const settings = useMicSettings();
  const status = useMicPipelineStatus();
  const nodeId = useLayerNode(true, props.onClose);
  const chain = status.active ? status.status : null;
  const toggles: Record<string, ReactElement> = {
    gain: <ToggleRow key="agc" label="Automatic gain control" checked={settings.automaticGainControl} onChange={(on) => updateMicSettings({ automaticGainControl: on }, "immediate")} />,
    noise: <ToggleRow key="builtin" label="Built-in processing" hint="Runs gain control, noise suppression and the safety limiter inside Lumetta." checked={settings.builtinProcessing} onChange={(on) => updateMicSettings({ builtinProcessing: on }, "immediate")} />,
    clicks: <ToggleRow key="look" label="Protect consonants (adds 10 ms delay)" checked={settings.clickLookahead} onChange={(on) => updateMicSettings({ clickLookahead: on }, "immediate")} />,
    gate: <ToggleRow key="gate" label="Noise gate" checked={settings.gateEnabled} onChange={(on) => updateMicSettings({ gateEnabled: on }, "immediate")} />,
    voice: (
      <ToggleRow
        key="auto"
        label="Automatic sensitivity"
        hint="Detect speech automatically instead of using only the level threshold."
        checked={settings.vadAutoThreshold < 4}
        onChange={(on) => updateMicSettings({ vadAutoThreshold: on ? (settings.vadAutoThreshold < 4 ? settings.vadAutoThreshold : 3) : 4 }, "immediate")}
      />
    ),
  };
  const slider = (sliderDef: SliderSpec) => {
    const own = sliderDef.note(settings, props.denoiseOn);
    const note = own ?? (sliderDef.group === "voice" && settings.inputMode === "pushToTalk" ? PTT_NOTE : null);
    return (
      <SliderRow
        key={sliderDef.id}
        label={sliderDef.label}
        value={sliderDef.read(settings)}
        min={sliderDef.min}
        max={sliderDef.max}
        step={sliderDef.step}
        defaultValue={sliderDef.def}
        format={sliderDef.format}
        hint={sliderDef.hint}
        note={note}
        applyDelayMs={sliderDef.delay}
        onChange={(value, persist) => updateMicSettings(sliderDef.write(value), persist)}
      />
    );
  };
  const order: Record<string, string[]> = {
    gain: ["agcHeadroom", "agcMaxGain", "agcInitialGain"],
    noise: ["nsLevel", "residual"],
    clicks: ["click"],
    gate: ["gateThreshold", "gateFloor", "gateRatio"],
    voice: ["vadThreshold", "vadLeading", "vadTrailing", "vadStrictness"],
  };
  const limiter = !settings.builtinProcessing
    ? "Limiter off (Built-in processing is off)"
    : (chain?.limiterGainDb ?? 0) < -0.1
      ? `Limiter active (${chain!.limiterGainDb.toFixed(1)} dB)`
      : "Limiter ready";
  return (
    <LayerNode id={nodeId}>
      <section role="region" aria-label="Voice tuning" data-testid="voice-tuning-panel" className={props.fill ? "voice-tuning voice-tuning-fill" : "voice-tuning"}>
        <div className="voice-heading-row">
          <h3 className="voice-flush">Voice tuning</h3>
          <span className="voice-gap-row">
            <button
              type="button"
              onClick={() => {
                updateMicSettings(tuningResetPatch(), "immediate");
                props.setDenoise(DEFAULT_MIC_SETTINGS.noiseCancellation);
              }}
            >
              Reset all
            </button>
            <button type="button" onClick={props.onClose}>
              Close
            </button>
          </span>
        </div>
        {chain ? (
          <>
            <div>{`In ${formatLevel(chain.levelAvgDb)} · Sent ${formatLevel(chain.outputLevelAvgDb)}`}</div>
            <LevelMeter inDb={chain.levelAvgDb} outDb={chain.outputLevelAvgDb} outLabel="Sent" gateEnabled={settings.gateEnabled} gateThreshold={settings.gateThreshold} />
            <div>{gateStateText(settings.gateEnabled, chain.levelAvgDb, settings.gateThreshold, chain.gateGainDb)}</div>
            <div>{limiter}</div>
          </>
        ) : (
          <div>Join a voice channel to see the live In / Sent meter.</div>
        )}
        <p className="voice-dim">The small tick under a slider marks its default. Changes apply at once and are saved.</p>
        {GROUPS.map(([group, title]) => (
          <div key={group}>
            <h4 className="voice-tuning-group">{title}</h4>
            {toggles[group]}
            {order[group]!.map((id) => (
              <div key={id}>
                {id === "residual" && <ToggleRow label="Denoise" checked={props.denoiseOn} onChange={props.setDenoise} />}
                {slider(TUNING_SLIDERS.find((s) => s.id === id)!)}
              </div>
            ))}
          </div>
        ))}
      </section>
    </LayerNode>
  );
}
