// "Test my microphone": eight seconds of reading aloud, measured on this device only.
import { useEffect, useRef, useState } from "react";
import { useAppStore } from "../../core/store/appStore";
import { updateMicSettings } from "../mic/micSettingsStore";
import { adviceFor, analyseRecording, suggestionLine, type Advice, type RecordingAnalysis } from "../mic/micTestAnalysis";
import { NOISE_LEVEL_NAMES, noiseLevelOf, noiseLevelPatch } from "../mic/noiseLevel";
import { useMicSettings } from "../mic/useMic";
import { deviceLabel, useAudioInputs } from "./MicPicker";
import "./voice.css";

const RECORD_MS = 8_000;
const TONE_COLOURS = { good: "#22c55e", info: "#3b82f6", warning: "#f59e0b", problem: "#ef4444" } as const;

export function micOpenFailureText(error: unknown): string {
  const name = (error as { name?: string } | null)?.name ?? "";
  if (name === "NotAllowedError" || name === "SecurityError") return "Microphone blocked. Allow microphone access for Lumetta in your system or browser settings.";
  if (name === "NotFoundError" || name === "OverconstrainedError") return "No microphone found. Check that one is plugged in and selected.";
  if (name === "NotReadableError" || name === "AbortError") return "Your microphone is in use by another app.";
  return "Couldn't open your microphone.";
}

type Phase =
  | { kind: "idle" }
  | { kind: "recording"; elapsed: number; level: number }
  | { kind: "result"; analysis: RecordingAnalysis; advice: Advice; rate: number }
  | { kind: "error"; text: string };

export function useChosenMicLabel(): string {
  const chosen = useAppStore((s) => s.micDeviceId);
  const inputs = useAudioInputs();
  if (!chosen) return "Default microphone";
  const device = inputs.find((d) => d.deviceId === chosen);
  return device ? deviceLabel(device) : chosen.slice(0, 12);
}

export function MicTest(props: { onBack: () => void }) {
  const [phase, setPhase] = useState<Phase>({ kind: "idle" });
  const [applied, setApplied] = useState(false);
  const settings = useMicSettings();
  const chosen = useAppStore((s) => s.micDeviceId);
  const label = useChosenMicLabel();
  const stopRef = useRef<(() => void) | null>(null);
  useEffect(() => () => stopRef.current?.(), []);

  const start = async () => {
    setApplied(false);
    let stream: MediaStream;
    try {
      const audio: MediaTrackConstraints = { echoCancellation: { ideal: false }, noiseSuppression: { ideal: false }, autoGainControl: { ideal: false } };
      if (chosen) audio.deviceId = { ideal: chosen };
      stream = await navigator.mediaDevices.getUserMedia({ audio });
    } catch (error) {
      setPhase({ kind: "error", text: micOpenFailureText(error) });
      return;
    }
    const context = new AudioContext();
    const source = context.createMediaStreamSource(stream);
    const processor = context.createScriptProcessor(4096, 1, 1);
    const silent = context.createGain();
    silent.gain.value = 0;
    const chunks: Float32Array[] = [];
    let level = -100;
    processor.onaudioprocess = (event) => {
      const block = new Float32Array(event.inputBuffer.getChannelData(0));
      chunks.push(block);
      let sum = 0;
      for (const v of block) sum += v * v;
      const rms = Math.sqrt(sum / block.length);
      level = rms <= 0.00001 ? -100 : 20 * Math.log10(rms);
    };
    source.connect(processor);
    processor.connect(silent);
    silent.connect(context.destination);
    const began = Date.now();
    setPhase({ kind: "recording", elapsed: 0, level });
    let stopped = false;
    const ticker = setInterval(() => setPhase({ kind: "recording", elapsed: Date.now() - began, level }), 100);
    const stop = () => {
      if (stopped) return;
      stopped = true;
      clearInterval(ticker);
      clearTimeout(finish);
      processor.disconnect();
      source.disconnect();
      stream.getTracks().forEach((t) => t.stop());
      void context.close().catch(() => undefined);
    };
    stopRef.current = stop;
    const finish = setTimeout(() => {
      const rate = context.sampleRate;
      const deviceRate = stream.getAudioTracks()[0]?.getSettings().sampleRate || rate;
      stop();
      stopRef.current = null;
      const total = chunks.reduce((n, c) => n + c.length, 0);
      const samples = new Float32Array(total);
      let offset = 0;
      for (const c of chunks) {
        samples.set(c, offset);
        offset += c.length;
      }
      const analysis = analyseRecording(samples, rate);
      setPhase({ kind: "result", analysis, advice: adviceFor(analysis, deviceRate), rate: deviceRate });
    }, RECORD_MS);
  };

  const current = noiseLevelOf(settings);
  return (
    <div data-testid="mic-test" className="mic-test">
      <h3 className="voice-flush">Test my microphone</h3>
      <div>{`Testing: ${label}`}</div>
      {phase.kind === "idle" && (
        <>
          <p>Press Start, then read this out loud, stopping for a second after the first line. It takes 8 seconds and nothing is sent anywhere.</p>
          <p>“The quick brown fox jumps over the lazy dog.”</p>
          <p>(pause for a second)</p>
          <p>“Pack my box with five dozen liquor jugs.”</p>
          <div className="voice-row">
            <button type="button" onClick={() => void start()}>
              Start
            </button>
            <button type="button" onClick={props.onBack}>
              Back
            </button>
          </div>
        </>
      )}
      {phase.kind === "recording" && (
        <>
          <p>Listening... keep reading, and pause for a second in the middle.</p>
          <progress max={RECORD_MS} value={Math.min(RECORD_MS, phase.elapsed)} className="voice-wide" />
          <div>
            Your level
            <progress max={1} value={Math.min(1, Math.max(0, (phase.level + 70) / 70))} className="voice-wide" />
          </div>
        </>
      )}
      {phase.kind === "result" && (
        <>
          <h4 className="voice-flush">{phase.advice.headline}</h4>
          {phase.advice.findings.map((f) => (
            <div key={f.kind} className="voice-row">
              <span style={{ color: TONE_COLOURS[f.tone] }}>●</span>
              <span>{f.text}</span>
            </div>
          ))}
          {!phase.analysis.unusable && (
            <div className="voice-hint-plain">
              {`Your voice ${Math.round(phase.analysis.speechDb)} dBFS · background ${Math.round(phase.analysis.floorDb)} dBFS · ${Math.round(phase.rate / 1000)} kHz`}
            </div>
          )}
          {phase.advice.suggestion && <div>{suggestionLine(phase.advice.suggestion, applied ? phase.advice.suggestion : current, applied)}</div>}
          <div className="voice-row">
            {phase.advice.suggestion && phase.advice.suggestion !== current && !applied && (
              <button
                type="button"
                onClick={() => {
                  updateMicSettings(noiseLevelPatch(phase.advice.suggestion!), "immediate");
                  setApplied(true);
                }}
              >
                {`Set to ${NOISE_LEVEL_NAMES[phase.advice.suggestion]}`}
              </button>
            )}
            <button type="button" onClick={() => void start()}>
              Test again
            </button>
            <button type="button" onClick={props.onBack}>
              Back
            </button>
          </div>
        </>
      )}
      {phase.kind === "error" && (
        <>
          <p>{phase.text}</p>
          <div className="voice-row">
            <button type="button" onClick={() => void start()}>
              Try again
            </button>
            <button type="button" onClick={props.onBack}>
              Back
            </button>
          </div>
        </>
      )}
    </div>
  );
}
