// The few controls the add-on settings tab is built from.
import type { ReactNode } from "react";
import "../widgets/looks.css";
import "./addons.css";

export function Section(props: { title: string; children: ReactNode }) {
  return (
    <section className="controls-section">
      <h3 className="controls-section-title">{props.title}</h3>
      {props.children}
    </section>
  );
}

export function Row(props: { label: ReactNode; description: ReactNode; children?: ReactNode }) {
  return (
    <div className="controls-row">
      <div className="controls-row-text">
        <div className="controls-row-label">{props.label}</div>
        <div className="controls-row-description">{props.description}</div>
      </div>
      {props.children}
    </div>
  );
}

export function Switch(props: { label: string; checked: boolean; disabled?: boolean; onChange: (on: boolean) => void }) {
  return (
    <input
      type="checkbox"
      role="switch"
      aria-label={props.label}
      checked={props.checked}
      disabled={props.disabled}
      onChange={(event) => props.onChange(event.currentTarget.checked)}
      className="controls-switch"
    />
  );
}

export function Banner(props: { tone: "green" | "yellow" | "red" | "neutral"; children: ReactNode; testId?: string }) {
  return (
    <div data-testid={props.testId} className={props.tone === "neutral" ? "box controls-banner" : `box controls-banner controls-banner-${props.tone}`}>
      {props.children}
    </div>
  );
}
