// One on/off setting: the switch, the explanation of its current state and its status line.
import type { ReactNode } from "react";
import { GREEN, MUTED, StatusLine } from "../adminUi";
import type { SettingStatus } from "./useSettingWrite";

export function SettingSwitch(props: {
  label: string;
  checked: boolean;
  disabled: boolean;
  onChange: (next: boolean) => void;
  explanation?: ReactNode;
  status?: SettingStatus | null;
}) {
  return (
    <div style={{ padding: "12px 0", borderBottom: "1px solid var(--borderColor, #2e2e2e)" }}>
      <label style={{ display: "flex", alignItems: "center", justifyContent: "space-between", gap: 16 }}>
        <span style={{ fontWeight: 600 }}>{props.label}</span>
        <button
          type="button"
          role="switch"
          aria-label={props.label}
          aria-checked={props.checked}
          disabled={props.disabled}
          onClick={() => props.onChange(!props.checked)}
          style={{
            width: 40,
            height: 22,
            borderRadius: 11,
            border: "none",
            padding: 2,
            flexShrink: 0,
            background: props.checked ? GREEN : "var(--color5, #555)",
            opacity: props.disabled ? 0.5 : 1,
            cursor: props.disabled ? "default" : "pointer",
            display: "flex",
            justifyContent: props.checked ? "flex-end" : "flex-start",
          }}
        >
          <span style={{ width: 18, height: 18, borderRadius: 9, background: "#fff" }} />
        </button>
      </label>
      {props.explanation && <div style={{ color: MUTED, fontSize: 13, marginTop: 6 }}>{props.explanation}</div>}
      <StatusLine status={props.status ?? null} />
    </div>
  );
}
