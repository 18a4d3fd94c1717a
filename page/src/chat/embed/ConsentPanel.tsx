// The question asked once per site before an embed or watch channel loads anything from it.
import type { ReactNode } from "react";
import "./embed.css";

export const REMEMBERED_TEXT = "Remembered for this site on this device. You can stop it at any time.";

export function ConsentPanel(props: { title: string; children: ReactNode; buttonLabel: string; onAccept: () => void }) {
  return (
    <div data-testid="consent-panel" className="consent-panel">
      <div className="consent-panel-text">
        <div className="consent-panel-title">{props.title}</div>
        {props.children}
        <button type="button" onClick={props.onAccept} style={primaryButton}>
          {props.buttonLabel}
        </button>
        <div className="embed-hint">{REMEMBERED_TEXT}</div>
      </div>
    </div>
  );
}

export const primaryButton = {
  alignSelf: "flex-start",
  border: "none",
  borderRadius: 6,
  padding: "6px 14px",
  background: "var(--accentBackground, #5865f2)",
  color: "var(--accentColor, #fff)",
  cursor: "pointer",
  fontSize: 13,
} as const;

export const plainButton = {
  border: "1px solid var(--borderColor, #333)",
  borderRadius: 6,
  padding: "3px 8px",
  background: "transparent",
  color: "inherit",
  cursor: "pointer",
  fontSize: 12,
} as const;

export function StatusPanel(props: { text: string; onRetry?: () => void }) {
  return (
    <div className="embed-centre">
      <span>{props.text}</span>
      {props.onRetry && (
        <button type="button" style={plainButton} onClick={props.onRetry}>
          Try again
        </button>
      )}
    </div>
  );
}
