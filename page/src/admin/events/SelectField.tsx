// A native choice list in the administration screens' look.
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
      style={{
        minWidth: props.minWidth ?? 140,
        padding: "6px 8px",
        borderRadius: 6,
        border: "1px solid var(--borderColor, #333)",
        background: "var(--color2, #141414)",
        color: "var(--color, #eee)",
        fontSize: 13,
      }}
    >
      {props.options.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}
