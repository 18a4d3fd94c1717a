// A quiet box that says what a later screen will show in its place.
import type { CSSProperties, ReactNode } from "react";

export function Placeholder(props: { testId: string; title: string; children?: ReactNode; style?: CSSProperties }) {
  return (
    <div
      data-testid={props.testId}
      style={{
        flex: 1,
        minHeight: 0,
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        justifyContent: "center",
        gap: 6,
        padding: 24,
        textAlign: "center",
        color: "var(--color10, #999)",
        ...props.style,
      }}
    >
      <div style={{ fontWeight: 700, color: "var(--color11, #c4c4c4)" }}>{props.title}</div>
      {props.children && <div style={{ fontSize: 13, maxWidth: 420 }}>{props.children}</div>}
    </div>
  );
}
