// A native choice list in the administration screens' look.
import { fieldClass } from "../../core/widgets";
import "./events.css";

export interface SelectOption {
  value: string;
  label: string;
}

export function SelectField(props: {
  value: string;
  options: readonly SelectOption[];
  onChange: (value: string) => void;
  disabled?: boolean;
  label: string;
  minWidth?: number;
}) {
  return (
    <select
      aria-label={props.label}
      value={props.value}
      disabled={props.disabled}
      onChange={(event) => props.onChange(event.target.value)}
      className={fieldClass("compact", "select-field")}
      style={props.minWidth === undefined ? undefined : { minWidth: props.minWidth }}
    >
      {props.options.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}
