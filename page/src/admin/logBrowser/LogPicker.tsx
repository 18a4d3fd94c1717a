// A button with the chosen option's label that opens the option list; a press outside or
// Escape closes it.
import { useEffect, useRef, useState } from "react";

export interface LogPickerOption {
  value: string;
  label: string;
}

export function LogPicker(props: {
  value: string;
  options: readonly LogPickerOption[];
  placeholder: string;
  onChange: (value: string) => void;
  label?: string;
}) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onDown = (event: MouseEvent) => {
      if (box.current && event.target instanceof Node && !box.current.contains(event.target)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onDown);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);
  const chosen = props.options.find((option) => option.value === props.value);
  return (
    <div ref={box} style={{ position: "relative", minWidth: 180 }}>
      <button
        type="button"
        aria-label={props.label}
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
        style={{ ...fieldStyle, width: "100%", textAlign: "left", cursor: "pointer", display: "flex", justifyContent: "space-between", gap: 8 }}
      >
        <span style={{ overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>{chosen?.label ?? props.placeholder}</span>
        <span aria-hidden="true">▾</span>
      </button>
      {open && (
        <ul role="listbox" style={listStyle}>
          {props.options.map((option) => (
            <li key={option.value} role="option" aria-selected={option.value === props.value}>
              <button
                type="button"
                onClick={() => {
                  props.onChange(option.value);
                  setOpen(false);
                }}
                style={{
                  ...optionStyle,
                  background: option.value === props.value ? "var(--backgroundHover, #2a2a2a)" : "transparent",
                }}
              >
                {option.label}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export const fieldStyle = {
  padding: "6px 10px",
  borderRadius: 6,
  border: "1px solid var(--borderColor, #333)",
  background: "var(--color2, #141414)",
  color: "var(--color, #eee)",
  fontSize: 13,
  boxSizing: "border-box",
} as const;

const listStyle = {
  position: "absolute",
  top: "100%",
  left: 0,
  zIndex: 10,
  margin: "4px 0 0",
  padding: 4,
  listStyle: "none",
  minWidth: "100%",
  maxHeight: 320,
  overflowY: "auto",
  background: "var(--color2, #141414)",
  border: "1px solid var(--borderColor, #333)",
  borderRadius: 6,
  boxShadow: "0 6px 20px rgba(0,0,0,0.4)",
} as const;

const optionStyle = {
  display: "block",
  width: "100%",
  textAlign: "left",
  whiteSpace: "nowrap",
  padding: "6px 8px",
  border: "none",
  borderRadius: 4,
  color: "var(--color, #eee)",
  fontSize: 13,
  cursor: "pointer",
} as const;
