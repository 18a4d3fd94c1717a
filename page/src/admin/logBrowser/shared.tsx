// Small pieces the log views share.
import type { ReactNode } from "react";

export const PERMISSION_TEXT = "You need the Access Log Browser permission on this server to see this.";

export function Spinner() {
  return (
    <div role="status" aria-label="Loading" style={{ padding: 24, textAlign: "center", color: "var(--placeholderColor, #999)" }}>
      <span className="spinner" aria-hidden="true">
        ◌
      </span>
    </div>
  );
}

export function Notice(props: { children: ReactNode; tone?: "error" }) {
  return (
    <div
      role={props.tone === "error" ? "alert" : undefined}
      style={{ padding: 24, textAlign: "center", color: props.tone === "error" ? "#ff6b6b" : "var(--placeholderColor, #999)" }}
    >
      {props.children}
    </div>
  );
}

export function LoadMore(props: { busy: boolean; onPress: () => void }) {
  return (
    <button type="button" disabled={props.busy} onClick={props.onPress} style={{ margin: "12px auto", display: "block", padding: "6px 16px", cursor: "pointer" }}>
      {props.busy ? "Loading…" : "Load more"}
    </button>
  );
}

export const rowStyle = {
  padding: "8px 16px",
  borderBottom: "1px solid var(--borderColor, #2a2a2a)",
  fontSize: 13,
  display: "flex",
  flexDirection: "column",
  gap: 2,
} as const;

export const timeStyle = { color: "var(--placeholderColor, #888)", fontSize: 12 } as const;
