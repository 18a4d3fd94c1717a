// "Microphone Processing": the quick setup for most people, the advanced section for the rest,
// and the microphone test. Every control writes through the settings store.
import { useEffect, useState } from "react";
import { ModalDialog } from "../../core/widgets";
import { voiceCall } from "../call/callSession";
import type { MicPipelineStatus } from "../mic/micPipelineStatus";
import { DEFAULT_PROFILE, ensureMicProfiles, resetMicProfile, sameProfile } from "../mic/micProfiles";
import { DEFAULT_MIC_SETTINGS, normaliseMicSettings, type MicSettings } from "../mic/micSettings";
import { updateMicSettings, type MicSettingsPatch } from "../mic/micSettingsStore";
import { NOISE_LEVEL_HINTS, noiseLevelOf, noiseLevelPatch, type NoiseLevel } from "../mic/noiseLevel";
import { useMicPipelineStatus, useMicSettings } from "../mic/useMic";
import { LevelMeter, NumberField, OptionRow, SliderRow, ToggleRow, formatGain, formatLevel } from "./micControls";
import { MicTest, useChosenMicLabel } from "./MicTest";
import { PushToTalkKeyRow } from "./PushToTalkKeyRow";
import "./voice.css";

const ADVANCED_KEY = "lumetta-mic-advanced-open";
const JOIN_TEXT = "Join a voice channel to see the live status";
const LEVEL_NAMES = ["Low", "Moderate", "High", "Very high"];
const STRICTNESS = ["Low", "Medium", "High", "Very high"];

export interface StatusLine {
  label: string;
  warning: boolean;
  detail: string | null;
}

/** The status box of the advanced section. */
export function statusLine(status: MicPipelineStatus, settings: MicSettings, inCall: boolean): StatusLine {
  if (!inCall || !status.active) return { label: "Denoise: Off", warning: false, detail: JOIN_TEXT };
  if (!status.denoiseApplied) {
    return {
      label: settings.noiseCancellation ? "RNNoise failed - using browser noise suppression (fallback)" : "RNNoise unavailable - audio goes through the browser only",
      warning: true,
      detail: status.workletError ? `Reason: ${status.workletError}` : "The audio processing module did not start.",
    };
  }
  const running = status.settings ?? settings;
  if (!running.noiseCancellation && status.autoDisabledCode) {
    return {
      label: status.autoDisabledCode === 1 ? "RNNoise stopped automatically: CPU overuse" : "RNNoise could not start (error 5)",
      warning: true,
      detail: "Denoise was switched off. Toggle it again to retry.",
    };
  }
  if (!running.noiseCancellation) return { label: "Denoise: Off", warning: false, detail: null };
  if (!status.status) return { label: "Denoise: Starting...", warning: false, detail: null };
  return { label: status.status.noiseCancellerActive ? "Denoise: RNNoise active" : "Denoise: Starting...", warning: false, detail: null };
}

const write = (patch: MicSettingsPatch, persist: "debounced" | "immediate" = "immediate") => updateMicSettings(patch, persist);

function readAdvanced(): boolean {
  try {
    return window.localStorage.getItem(ADVANCED_KEY) === "1";
  } catch {
    return false;
  }
}

function Section(props: { title: string; children: React.ReactNode }) {
  return (
    <section className="mic-stage">
      <h4 className="mic-stage-title">{props.title}</h4>
      {props.children}
    </section>
  );
}

function ClickReadout({ status, inCall }: { status: MicPipelineStatus; inCall: boolean }) {
  const clicks = status.status?.clickEvents ?? 0;
  const [lit, setLit] = useState(false);
  const [seen, setSeen] = useState(clicks);
  useEffect(() => {
    if (clicks <= seen) return;
    setSeen(clicks);
    setLit(true);
    const timer = setTimeout(() => setLit(false), 1_200);
    return () => clearTimeout(timer);
  }, [clicks, seen]);
  if (!inCall || !status.status) return <div className="voice-small">Join a voice channel to see the live readout.</div>;
  return (
    <div className="mic-stage-lamps">
      <span className={lit ? "mic-lamp mic-lamp-lit" : "mic-lamp"}>●</span>
      {`${lit ? "Click suppressed" : "No click"} - ${clicks} so far, reduction ${formatGain(status.status.clickGainDb)}`}
    </div>
  );
}

function Advanced({ settings, status, inCall }: { settings: MicSettings; status: MicPipelineStatus; inCall: boolean }) {
  const line = statusLine(status, settings, inCall);
  const chain = status.status;
  const gateOff = !settings.gateEnabled;
  const ratioShown = [2, 4, 8].includes(settings.gateRatio) ? settings.gateRatio : 4;
  return (
    <>
      <Section title="Status">
        <div className={line.warning ? "voice-alert" : undefined}>{line.warning ? `Warning: ${line.label}` : line.label}</div>
        {line.detail && <div className="voice-small">{line.detail}</div>}
        {inCall && status.active && (
          <>
            <LevelMeter inDb={chain?.levelAvgDb ?? null} outDb={chain?.outputLevelAvgDb ?? null} outLabel="Out" gateEnabled={settings.gateEnabled} gateThreshold={settings.gateThreshold} />
            <div className="voice-small">{`Microphone level (in): ${formatLevel(chain?.levelAvgDb)}`}</div>
            <div className="voice-small">{`Sent level (out): ${formatLevel(chain?.outputLevelAvgDb)}`}</div>
            <div className="voice-small">{`Residual suppression gain: ${formatGain(chain?.residualGainDb)}`}</div>
          </>
        )}
      </Section>
      <Section title="Keyboard & mouse click suppression">
        <SliderRow
          label="Click & keystroke suppression"
          value={settings.clickSuppression}
          min={0}
          max={100}
          step={5}
          defaultValue={70}
          format={(v) => `${v} %`}
          hint="Quickly lowers mouse clicks and key presses by up to 30 dB at 100 %. Works with Denoise on or off. 0 turns it off. It does not touch clicks that happen while you are speaking."
          onChange={(v, persist) => write({ clickSuppression: v }, persist)}
        />
        <ClickReadout status={status} inCall={inCall} />
        <ToggleRow
          label="Protect consonants (adds 10 ms delay)"
          hint="Looks one frame ahead so the start of a word is less likely to be mistaken for a click."
          checked={settings.clickLookahead}
          disabled={settings.clickSuppression === 0}
          onChange={(on) => write({ clickLookahead: on })}
        />
      </Section>
      <Section title="Noise gate">
        <ToggleRow
          label="Noise gate"
          hint="Quiets everything below the threshold instead of cutting it off. Watch the meter above while you type and while you speak, then set the threshold between the two."
          checked={settings.gateEnabled}
          onChange={(on) => write({ gateEnabled: on })}
        />
        <SliderRow label="Gate threshold" value={settings.gateThreshold} min={-80} max={-10} step={1} defaultValue={-45} format={(v) => `${v} dBFS`} hint="Sounds quieter than this are lowered." disabled={gateOff} onChange={(v, p) => write({ gateThreshold: v }, p)} />
        <SliderRow label="Gate floor" value={settings.gateFloor} min={-60} max={-6} step={1} defaultValue={-30} format={(v) => `${v} dB`} hint="The most the gate lowers the sound. A moderate floor does not sound like a hard cut." disabled={gateOff} onChange={(v, p) => write({ gateFloor: v }, p)} />
        <OptionRow
          label="Gate strength"
          value={ratioShown}
          disabled={gateOff}
          options={[
            { value: 2, label: "Gentle 2:1" },
            { value: 4, label: "Medium 4:1" },
            { value: 8, label: "Firm 8:1" },
          ]}
          onChange={(v) => write({ gateRatio: v })}
        />
      </Section>
      <Section title="Audio processing">
        <ToggleRow
          label="Built-in processing"
          hint="Run echo cancellation, noise suppression and gain control inside Lumetta instead of the browser engine. Enables the settings below that the browser cannot express."
          checked={settings.builtinProcessing}
          onChange={(on) => write({ builtinProcessing: on })}
        />
        <ToggleRow label="Echo cancellation" checked={settings.echoCancellation} onChange={(on) => write({ echoCancellation: on })} />
        <ToggleRow label="Noise suppression" checked={settings.noiseSuppression} onChange={(on) => write({ noiseSuppression: on })} />
        <OptionRow
          label="Noise suppression level"
          hint="Built-in processing only."
          value={settings.noiseSuppressionLevel}
          disabled={!settings.builtinProcessing || !settings.noiseSuppression}
          options={LEVEL_NAMES.map((label, value) => ({ value, label }))}
          onChange={(v) => write({ noiseSuppressionLevel: v })}
        />
        <ToggleRow label="Automatic gain control" checked={settings.automaticGainControl} onChange={(on) => write({ automaticGainControl: on })} />
        <ToggleRow label="High-pass filter" hint="Built-in processing only." checked={settings.highPassFilter} disabled={!settings.builtinProcessing} onChange={(on) => write({ highPassFilter: on })} />
      </Section>
      <Section title="Denoise (RNNoise)">
        <ToggleRow
          label="Give Denoise the raw microphone signal"
          hint="While Denoise is on, turn off the browser's noise suppression and automatic gain so Denoise sees the untouched signal. Echo cancellation stays on. With the browser's automatic gain off your microphone can sound quieter. Not needed with built-in processing."
          checked={settings.denoiseSeesRawAudio}
          disabled={settings.builtinProcessing}
          onChange={(on) => write({ denoiseSeesRawAudio: on })}
        />
        <SliderRow
          label="Residual noise suppression"
          value={settings.residualSuppression}
          min={0}
          max={100}
          step={5}
          defaultValue={50}
          format={(v) => `${v} %`}
          hint="Quiets what Denoise leaves between words and in pauses, by up to 20 dB. 0 turns it off. Applies while Denoise is on."
          onChange={(v, p) => write({ residualSuppression: v }, p)}
        />
        <ToggleRow label="Apply Denoise after the processing stages" hint="Moves Denoise from before the other stages to the end of the chain." checked={settings.noiseCancellationDuringProcessing} onChange={(on) => write({ noiseCancellationDuringProcessing: on })} />
        <ToggleRow label="Skip Denoise while muted" checked={settings.skipNoiseCancellationIfMuted} onChange={(on) => write({ skipNoiseCancellationIfMuted: on })} />
      </Section>
      <Section title="Input mode">
        <OptionRow
          label="Send audio"
          value={settings.inputMode}
          options={[
            { value: "voiceActivity", label: "Voice activity" },
            { value: "pushToTalk", label: "Push to talk" },
          ]}
          onChange={(v) => write({ inputMode: v })}
        />
        {settings.inputMode === "pushToTalk" && <PushToTalkKeyRow />}
        {settings.inputMode === "voiceActivity" ? (
          <>
            <ToggleRow
              label="Automatic sensitivity"
              hint="Detect speech automatically instead of using only the level threshold."
              checked={settings.vadAutoThreshold < 4}
              onChange={(on) => write({ vadAutoThreshold: on ? 3 : 4 })}
            />
            {settings.vadAutoThreshold < 4 && (
              <>
                <OptionRow label="Detection strictness" value={Math.min(3, settings.vadAutoThreshold)} options={STRICTNESS.map((label, value) => ({ value, label }))} onChange={(v) => write({ vadAutoThreshold: v })} />
                <ToggleRow label="Neural voice detector" checked={settings.vadUseDetector} onChange={(on) => write({ vadUseDetector: on })} />
              </>
            )}
            <NumberField label="Level threshold (dB)" hint="-100 to 0" value={settings.vadThreshold} onCommit={(v) => write({ vadThreshold: v })} />
            <NumberField label="Keep before speech (x10 ms)" value={settings.vadLeading} onCommit={(v) => write({ vadLeading: v })} />
            <NumberField label="Keep after speech (x10 ms)" value={settings.vadTrailing} onCommit={(v) => write({ vadTrailing: v })} />
          </>
        ) : (
          <NumberField label="Release delay (x10 ms)" value={settings.pttReleaseDelay} onCommit={(v) => write({ pttReleaseDelay: v })} />
        )}
      </Section>
      <button type="button" onClick={() => write({ ...normaliseMicSettings(DEFAULT_MIC_SETTINGS), noiseCancellation: settings.noiseCancellation })}>
        Reset to defaults
      </button>
    </>
  );
}

export function MicProcessingDialog(props: { open: boolean; onClose: () => void }) {
  const [view, setView] = useState<"settings" | "test">("settings");
  const [advanced, setAdvanced] = useState(readAdvanced);
  const settings = useMicSettings();
  const status = useMicPipelineStatus();
  const label = useChosenMicLabel();
  useEffect(() => {
    if (!props.open) return;
    ensureMicProfiles();
    setView("settings");
  }, [props.open]);
  const inCall = voiceCall().view().phase === "connected";
  const toggleAdvanced = () => {
    const next = !advanced;
    setAdvanced(next);
    try {
      window.localStorage.setItem(ADVANCED_KEY, next ? "1" : "0");
    } catch {
      // Remembered for this page only.
    }
  };
  const level = noiseLevelOf(settings);
  const differs = !sameProfile(settings, { ...settings, ...DEFAULT_PROFILE });
  return (
    <ModalDialog open={props.open} onClose={props.onClose} title="Microphone Processing" description="Echo, noise and level handling for your microphone." width={460}>
      <div data-testid="mic-processing" className="mic-processing">
        {view === "test" ? (
          <MicTest onBack={() => setView("settings")} />
        ) : (
          <>
            <Section title="Quick setup">
              <div className="voice-hint-plain">{`Saved for ${label}. Another microphone keeps its own settings.`}</div>
              <OptionRow<NoiseLevel>
                label="Noise reduction"
                value={level}
                hint={NOISE_LEVEL_HINTS[level]}
                options={[
                  { value: "off", label: "Off" },
                  { value: "standard", label: "Standard" },
                  { value: "strong", label: "Strong" },
                ]}
                onChange={(next) => write(noiseLevelPatch(next))}
              />
              <ToggleRow
                label="Keyboard & mouse noise"
                hint="Softens clicks and key presses while you are not speaking."
                checked={settings.clickSuppression > 0}
                onChange={(on) => write({ clickSuppression: on ? 70 : 0 })}
              />
              <div className="voice-row">
                <button type="button" onClick={() => setView("test")}>
                  Test my microphone
                </button>
                {differs && (
                  <button type="button" onClick={resetMicProfile}>
                    Reset this microphone
                  </button>
                )}
              </div>
            </Section>
            <button type="button" aria-expanded={advanced} onClick={toggleAdvanced} className="mic-processing-toggle">
              {`${advanced ? "▾" : "▸"} Advanced settings `}
              <span className="voice-hint-small">gain, gate, voice activity and more</span>
            </button>
            {advanced && <Advanced settings={settings} status={status} inCall={inCall} />}
          </>
        )}
        <div className="mic-processing-foot">
          <button type="button" onClick={props.onClose}>
            Done
          </button>
        </div>
      </div>
    </ModalDialog>
  );
}

