// A secret shown once: a read-only field that selects itself, Copy ("Copied!" for 2 s) and Done.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { copyOrShare } from "../integrations/copyOrShare";
import { Button, TextField } from "../../core/widgets";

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
    <div data-testid="secret-panel" style={{ border: "1px solid var(--accentColor, #3b82f6)", borderRadius: 8, padding: 12, display: "flex", flexDirection: "column", gap: 8 }}>
      <div style={{ fontWeight: 700 }}>{props.title}</div>
      <div className="muted-text">{props.note}</div>
      <div style={{ display: "flex", gap: 8 }}>
        <TextField compact aria-label={props.label} readOnly value={props.secret} onFocus={(e) => e.currentTarget.select()} style={{ flex: 1, fontFamily: "monospace" }} />
        <Button onClick={() => void copy(props.secret)}>{copied ? "Copied!" : "Copy"}</Button>
        <Button tone="primary" onClick={props.onDone}>
          Done
        </Button>
      </div>
      {props.children}
    </div>
  );
}
