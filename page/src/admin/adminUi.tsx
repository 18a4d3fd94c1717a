// Small pieces every administration tab uses: its heading and a status line.
import type { CSSProperties, ReactNode } from "react";

export const GREEN = "var(--success, #30a46c)";
export const RED = "var(--danger, #e5484d)";
export const MUTED = "var(--placeholderColor, #999)";

export function TabHeading(props: { title: string; text?: ReactNode }) {
  return (
    <div style={{ marginBottom: 16 }}>
      <h2 style={{ margin: 0, fontSize: 20 }}>{props.title}</h2>
      {props.text && <div style={{ color: MUTED, fontSize: 13, marginTop: 4 }}>{props.text}</div>}
    </div>
  );
}

export function StatusLine(props: { status: { text: string; tone: "success" | "error" } | null; testId?: string }) {
  if (!props.status) return null;
  return (
    <div
      role="status"
      data-testid={props.testId}
      style={{ fontSize: 13, marginTop: 6, color: props.status.tone === "success" ? GREEN : RED }}
    >
      {props.status.text}
    </div>
  );
}

export const fieldStyle: CSSProperties = {
  padding: "6px 8px",
  borderRadius: 6,
  border: "1px solid var(--borderColor, #444)",
  background: "var(--color1, #111)",
  color: "inherit",
  fontSize: 13,
};
