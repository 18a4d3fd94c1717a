// Small form parts shared by the server dialogs.
import type { CSSProperties, ReactNode } from "react";

export const fieldStyle: CSSProperties = {
  width: "100%",
  boxSizing: "border-box",
  padding: "10px 12px",
  borderRadius: 8,
  border: "1px solid var(--borderColor, #333)",
  background: "var(--color2, #141414)",
  color: "var(--color, #eee)",
  fontSize: 14,
};

export function PrimaryButton(props: { onPress: () => void; disabled?: boolean; danger?: boolean; children: ReactNode }) {
  return (
    <button
      type="button"
      disabled={props.disabled}
      onClick={props.onPress}
      style={{
        padding: "8px 16px",
        borderRadius: 8,
        border: "none",
        background: props.danger ? "var(--red9, #e5484d)" : "var(--accentBackground, #5865f2)",
        color: "#fff",
        fontWeight: 600,
        cursor: props.disabled ? "default" : "pointer",
        opacity: props.disabled ? 0.5 : 1,
      }}
    >
      {props.children}
    </button>
  );
}

export function ErrorLine({ text }: { text: string | null }) {
  if (!text) return null;
  return (
    <div role="alert" style={{ color: "var(--red10, #ef5f64)", fontSize: 13 }}>
      {text}
    </div>
  );
}

export function ButtonRow({ children }: { children: ReactNode }) {
  return <div style={{ display: "flex", justifyContent: "flex-end", gap: 8, flexWrap: "wrap" }}>{children}</div>;
}
