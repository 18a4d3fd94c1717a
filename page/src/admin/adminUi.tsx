// Small pieces every administration tab uses: its heading, a status line, a button.
import type { ButtonHTMLAttributes, CSSProperties, ReactNode } from "react";

export const GREEN = "var(--green10, #30a46c)";
export const RED = "var(--red10, #e5484d)";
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

export function ErrorText(props: { text: string | null | undefined }) {
  if (!props.text) return null;
  return (
    <div role="alert" style={{ color: RED, fontSize: 13 }}>
      {props.text}
    </div>
  );
}

export function AdminButton(
  props: ButtonHTMLAttributes<HTMLButtonElement> & { tone?: "primary" | "plain" | "danger"; children: ReactNode },
) {
  const { tone = "plain", style, ...rest } = props;
  const colours: Record<string, CSSProperties> = {
    primary: { background: "var(--accent, #5865f2)", color: "#fff", border: "none" },
    danger: { background: RED, color: "#fff", border: "none" },
    plain: { background: "transparent", color: "inherit", border: "1px solid var(--borderColor, #444)" },
  };
  return (
    <button
      type="button"
      {...rest}
      style={{
        padding: "6px 14px",
        borderRadius: 6,
        fontSize: 13,
        cursor: rest.disabled ? "default" : "pointer",
        opacity: rest.disabled ? 0.55 : 1,
        ...colours[tone],
        ...style,
      }}
    />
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
