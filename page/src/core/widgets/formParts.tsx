// Small shared pieces of the administration tabs: buttons, the error and saved lines, and the
// question a destructive or access-widening action asks first.
import type { CSSProperties, ReactNode } from "react";
import { ModalDialog } from ".";
import "./widgets.css";

export const DANGER = "#e5484d";
export const SUCCESS = "#30a46c";

export function ActionButton(props: {
  children: ReactNode;
  onPress: () => void;
  disabled?: boolean;
  tone?: "danger" | "primary" | "plain";
  label?: string;
  style?: CSSProperties;
}) {
  const tone = props.tone ?? "plain";
  return (
    <button
      type="button"
      aria-label={props.label}
      disabled={props.disabled}
      onClick={props.onPress}
      className={`action-button action-button-${tone}`}
      style={props.style}
    >
      {props.children}
    </button>
  );
}

export function ErrorLine({ text }: { text: string | null }) {
  if (!text) return null;
  return (
    <div role="alert" className="error-line">
      {text}
    </div>
  );
}

export function SavedLine({ text }: { text: string | null }) {
  if (!text) return null;
  return <div className="saved-line">{text}</div>;
}

export function ConfirmDialog(props: {
  open: boolean;
  title: string;
  text: ReactNode;
  confirmLabel: string;
  busyLabel?: string;
  busy?: boolean;
  danger?: boolean;
  confirmDisabled?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
  children?: ReactNode;
}) {
  return (
    <ModalDialog open={props.open} onClose={() => !props.busy && props.onCancel()} title={props.title} description={props.text}>
      {props.children}
      <div style={{ display: "flex", justifyContent: "flex-end", gap: 8 }}>
        <ActionButton onPress={props.onCancel} disabled={props.busy}>
          Cancel
        </ActionButton>
        <ActionButton tone={props.danger === false ? "primary" : "danger"} onPress={props.onConfirm} disabled={props.busy || props.confirmDisabled}>
          {props.busy && props.busyLabel ? props.busyLabel : props.confirmLabel}
        </ActionButton>
      </div>
    </ModalDialog>
  );
}

export const sectionTitleStyle = { fontWeight: 700, fontSize: 15, margin: "16px 0 6px" } as const;
export const mutedTextStyle = { color: "var(--placeholderColor, #999)", fontSize: 13 } as const;
export const inputStyle = {
  padding: "6px 10px",
  borderRadius: 6,
  border: "1px solid var(--borderColor, #333)",
  background: "var(--color2, #141414)",
  color: "var(--color, #eee)",
  fontSize: 13,
  boxSizing: "border-box",
} as const;
export const listRowStyle = {
  display: "flex",
  alignItems: "center",
  gap: 8,
  padding: "8px 0",
  borderBottom: "1px solid var(--borderColor, #2a2a2a)",
} as const;
