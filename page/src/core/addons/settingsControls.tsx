// The few controls the add-on settings tab is built from.
import type { ReactNode } from "react";

export function Section(props: { title: string; children: ReactNode }) {
  return (
    <section style={{ display: "flex", flexDirection: "column", gap: 8 }}>
      <h3 style={{ margin: 0, fontSize: 13, fontWeight: 700, color: "var(--color11, #bbb)" }}>{props.title}</h3>
      {props.children}
    </section>
  );
}

export function Row(props: { label: ReactNode; description: ReactNode; children?: ReactNode }) {
  return (
    <div
      style={{
        display: "flex",
        alignItems: "center",
        gap: 12,
        padding: "10px 12px",
        borderRadius: 8,
        background: "var(--color2, #1e1e1e)",
        border: "1px solid var(--borderColor, #333)",
      }}
    >
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ fontSize: 14, fontWeight: 600, whiteSpace: "pre-wrap" }}>{props.label}</div>
        <div style={{ fontSize: 12, color: "var(--placeholderColor, #999)" }}>{props.description}</div>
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
      style={{ width: 18, height: 18, flexShrink: 0 }}
    />
  );
}

export function Banner(props: { tone: "green" | "yellow" | "red" | "neutral"; children: ReactNode; testId?: string }) {
  const colours = {
    green: "var(--green9, #30a46c)",
    yellow: "var(--yellow9, #ffc53d)",
    red: "var(--danger, #e5484d)",
    neutral: "var(--borderColor, #333)",
  };
  return (
    <div
      data-testid={props.testId}
      style={{
        border: `1px solid ${colours[props.tone]}`,
        borderRadius: 8,
        padding: 12,
        display: "flex",
        flexDirection: "column",
        gap: 6,
        fontSize: 13,
      }}
    >
      {props.children}
    </div>
  );
}
