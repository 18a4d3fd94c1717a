// Small controls of the microphone screens: slider, toggle and option rows, a number field and
// the level meter.
import { useEffect, useRef, useState, type ReactNode } from "react";
import "./voice.css";


export function formatLevel(db: number | null | undefined): string {
  if (db === null || db === undefined || !Number.isFinite(db)) return "-";
  return db <= -99.9 ? "silence" : `${db.toFixed(1)} dBFS`;
}

export function formatGain(db: number | null | undefined): string {
  if (db === null || db === undefined || !Number.isFinite(db)) return "-";
  return Math.abs(db) < 0.05 ? "0 dB" : `${db.toFixed(1)} dB`;
}

/** First change after a quiet period applies at once, then at most one per `delayMs` with the latest value. */
export function useRateLimited(apply: (value: number) => void, delayMs: number) {
  const last = useRef(0);
  const pending = useRef<number | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const latest = useRef(apply);
  latest.current = apply;
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  return {
    push(value: number) {
      const now = Date.now();
      if (now - last.current >= delayMs && !timer.current) {
        last.current = now;
        latest.current(value);
        return;
      }
      pending.current = value;
      timer.current ??= setTimeout(() => {
        timer.current = null;
        last.current = Date.now();
        if (pending.current !== null) latest.current(pending.current);
        pending.current = null;
      }, Math.max(0, delayMs - (now - last.current)));
    },
    flush(value: number) {
      if (timer.current) clearTimeout(timer.current);
      timer.current = null;
      pending.current = null;
      last.current = Date.now();
      latest.current(value);
    },
  };
}

export interface SliderRowProps {
  label: string;
  value: number;
  min: number;
  max: number;
  step: number;
  defaultValue: number;
  format: (value: number) => string;
  onChange: (value: number, persist: "debounced" | "immediate") => void;
  hint?: string;
  note?: string | null;
  applyDelayMs?: number;
  disabled?: boolean;
}

export function SliderRow(props: SliderRowProps) {
  const [dragging, setDragging] = useState<number | null>(null);
  const limiter = useRateLimited((v) => props.onChange(v, "debounced"), props.applyDelayMs ?? 50);
  const shown = dragging ?? props.value;
  const release = () => {
    if (dragging !== null) limiter.flush(dragging);
    setDragging(null);
  };
  const position = ((props.defaultValue - props.min) / (props.max - props.min)) * 100;
  return (
    <div className="mic-control">
      <div className="mic-control-head">
        <span>{props.label}</span>
        <span className="mic-control-title">
          <span data-testid="slider-value">{props.format(shown)}</span>
          <button
            type="button"
            aria-label={`Reset ${props.label} to default`}
            title="Reset to default"
            disabled={props.disabled || props.value === props.defaultValue}
            onClick={() => props.onChange(props.defaultValue, "immediate")}
          >
            Reset
          </button>
        </span>
      </div>
      {props.note ? <div className="mic-note">{props.note}</div> : props.hint ? <div className="mic-hint">{props.hint}</div> : null}
      <div className="mic-slider">
        <input
          type="range"
          aria-label={props.label}
          min={props.min}
          max={props.max}
          step={props.step}
          value={shown}
          disabled={props.disabled}
          onChange={(e) => {
            const value = Number(e.currentTarget.value);
            setDragging(value);
            limiter.push(value);
          }}
          onPointerUp={release}
          onKeyUp={release}
          onBlur={release}
          className="voice-wide"
        />
        <span title="Default" className="mic-slider-mark" style={{ left: `${position}%` }} />
      </div>
    </div>
  );
}

export function ToggleRow(props: { label: string; checked: boolean; onChange: (on: boolean) => void; hint?: string; disabled?: boolean }) {
  return (
    <label className={props.disabled ? "mic-control mic-control-toggle mic-control-disabled" : "mic-control mic-control-toggle"}>
      <span className="mic-control-label">
        <span>{props.label}</span>
        {props.hint && <span className="mic-hint">{props.hint}</span>}
      </span>
      <input type="checkbox" role="switch" aria-label={props.label} checked={props.checked} disabled={props.disabled} onChange={(e) => props.onChange(e.currentTarget.checked)} />
    </label>
  );
}

export function OptionRow<T extends string | number>(props: {
  label: string;
  /** What the choice is for, under its label. */
  description?: string;
  /** An option's detail is shown below its label. */
  options: readonly { value: T; label: string; detail?: string }[];
  value: T;
  onChange: (value: T) => void;
  hint?: ReactNode;
  disabled?: boolean;
}) {
  return (
    <div role="radiogroup" aria-label={props.label} className={props.disabled ? "mic-control mic-control-disabled" : "mic-control"}>
      <span>{props.label}</span>
      {props.description && <div className="mic-hint">{props.description}</div>}
      <div className="voice-wrap-row">
        {props.options.map((o) => (
          <button
            key={String(o.value)}
            type="button"
            role="radio"
            aria-checked={o.value === props.value}
            disabled={props.disabled}
            onClick={() => props.onChange(o.value)}
            className="mic-choice"
          >
            {o.label}
            {o.detail && <span className="mic-choice-note">{o.detail}</span>}
          </button>
        ))}
      </div>
      {props.hint && <div className="mic-hint">{props.hint}</div>}
    </div>
  );
}

export function NumberField(props: { label: string; value: number; onCommit: (value: number) => void; hint?: string }) {
  const [text, setText] = useState(String(props.value));
  useEffect(() => setText(String(props.value)), [props.value]);
  const commit = () => {
    const value = Number(text);
    if (text.trim() !== "" && Number.isFinite(value)) props.onCommit(value);
    else setText(String(props.value));
  };
  return (
    <label className="mic-control mic-control-number">
      <span>
        {props.label}
        {props.hint && <span className="mic-hint mic-control-hint">{props.hint}</span>}
      </span>
      <input
        inputMode="numeric"
        aria-label={props.label}
        value={text}
        onChange={(e) => setText(e.currentTarget.value)}
        onBlur={commit}
        onKeyDown={(e) => e.key === "Enter" && commit()}
        className="mic-control-number-field"
      />
    </label>
  );
}

const fill = (db: number | null) => (db === null || !Number.isFinite(db) ? 0 : Math.round(Math.min(1, Math.max(0, (db + 90) / 90)) * 1000) / 10);

export function gateStateText(gateEnabled: boolean, inDb: number | null, threshold: number, gateGainDb: number | null): string {
  if (!gateEnabled) return "Gate off";
  if (inDb === null) return "Gate on, waiting for audio";
  const gain = gateGainDb ?? 0;
  if (gain < -1 || inDb < threshold) return `Gate attenuating${gain < -0.5 ? ` (${gain.toFixed(1)} dB)` : ""}`;
  return "Gate open";
}

export function LevelMeter(props: { inDb: number | null; outDb: number | null; outLabel: "Out" | "Sent"; gateEnabled: boolean; gateThreshold: number }) {
  const bar = (label: string, db: number | null, color: string) => (
    <div className="mic-meter">
      <span className="mic-meter-label">{label}</span>
      <div className="mic-meter-track">
        <div className="mic-meter-fill" style={{ width: `${fill(db)}%`, background: color }} />
        {props.gateEnabled && (
          <span title={`Gate threshold ${props.gateThreshold} dBFS`} className="mic-meter-gate" style={{ left: `${fill(props.gateThreshold)}%` }} />
        )}
      </div>
    </div>
  );
  return (
    <div data-testid="level-meter" className="mic-meters">
      {bar("In", props.inDb, "#3b82f6")}
      {bar(props.outLabel, props.outDb, "#22c55e")}
    </div>
  );
}
