// The question asked once per site before an embed or watch channel loads anything from it.
import type { ReactNode } from "react";
import { Button, type ButtonProps } from "../../core/widgets";
import "../../core/widgets/looks.css";
import "./embed.css";

export const REMEMBERED_TEXT = "Remembered for this site on this device. You can stop it at any time.";

export function ConsentPanel(props: { title: string; children: ReactNode; buttonLabel: string; onAccept: () => void }) {
  return (
    <div data-testid="consent-panel" className="consent-panel">
      <div className="consent-panel-text">
        <div className="consent-panel-title">{props.title}</div>
        {props.children}
        <PrimaryButton onClick={props.onAccept}>
          {props.buttonLabel}
        </PrimaryButton>
        <div className="caption">{REMEMBERED_TEXT}</div>
      </div>
    </div>
  );
}

/** The one action of these panels, at the start of their column. */
export function PrimaryButton({ className, ...rest }: ButtonProps) {
  return <Button tone="primary" size="wide" {...rest} className={className ? `panel-primary ${className}` : "panel-primary"} />;
}

export function StatusPanel(props: { text: string; onRetry?: () => void }) {
  return (
    <div className="centre-column embed-centre embed-centre-muted">
      <span>{props.text}</span>
      {props.onRetry && (
        <Button size="small" onClick={props.onRetry}>
          Try again
        </Button>
      )}
    </div>
  );
}
