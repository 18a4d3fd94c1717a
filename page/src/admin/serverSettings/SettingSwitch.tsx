// One on/off setting: the switch, the explanation of its current state and its status line.
import type { ReactNode } from "react";
import { StatusLine } from "../adminUi";
import type { SettingStatus } from "./useSettingWrite";
import "./serverSettings.css";

export function SettingSwitch(props: {
  label: string;
  checked: boolean;
  disabled: boolean;
  onChange: (next: boolean) => void;
  explanation?: ReactNode;
  status?: SettingStatus | null;
}) {
  return (
    <div className="setting-row">
      <label className="setting-switch-line">
        <span className="admin-strong">{props.label}</span>
        <button
          type="button"
          role="switch"
          aria-label={props.label}
          aria-checked={props.checked}
          disabled={props.disabled}
          onClick={() => props.onChange(!props.checked)}
          className="setting-switch"
        >
          <span className="setting-switch-knob" />
        </button>
      </label>
      {props.explanation && <div className="muted-text setting-explanation">{props.explanation}</div>}
      <StatusLine status={props.status ?? null} />
    </div>
  );
}
