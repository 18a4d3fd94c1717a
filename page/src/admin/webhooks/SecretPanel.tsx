// A secret shown once: a read-only field that selects itself, Copy ("Copied!" for 2 s) and Done.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { copyOrShare } from "../integrations/copyOrShare";
import { Button, TextField } from "../../core/widgets";
import "./webhooks.css";

export const COPIED_MS = 2_000;

export function useCopied() {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  const copy = async (text: string) => {
    if ((await copyOrShare(text)) !== "copied") return;
    setCopied(true);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };
  return { copied, copy };
}

export function SecretPanel(props: { title: string; note: ReactNode; secret: string; label: string; onDone: () => void; children?: ReactNode }) {
  const { copied, copy } = useCopied();
  return (
    <div data-testid="secret-panel" className="secret-panel">
      <div className="secret-title">{props.title}</div>
      <div className="muted-text">{props.note}</div>
      <div className="secret-line">
        <TextField compact aria-label={props.label} readOnly value={props.secret} onFocus={(e) => e.currentTarget.select()} className="secret-field" />
        <Button onClick={() => void copy(props.secret)}>{copied ? "Copied!" : "Copy"}</Button>
        <Button tone="primary" onClick={props.onDone}>
          Done
        </Button>
      </div>
      {props.children}
    </div>
  );
}
