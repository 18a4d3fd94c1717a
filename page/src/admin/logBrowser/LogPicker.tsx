// A button with the chosen option's label that opens the option list; a press outside or
// Escape closes it.
import { FloatingNode } from "@floating-ui/react";
import { useState } from "react";
import { fieldClass } from "../../core/widgets";
import { usePickerLayer } from "../pickerLayer";
import "../../core/widgets/looks.css";
import "./logBrowser.css";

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
  const layer = usePickerLayer(open, () => setOpen(false));
  const chosen = props.options.find((option) => option.value === props.value);
  return (
    <div className="log-picker">
      <button
        ref={layer.refs.setReference}
        type="button"
        aria-label={props.label}
        aria-expanded={open}
        {...layer.getReferenceProps({ onClick: () => setOpen((was) => !was) })}
        className={fieldClass("compact", "log-picker-button")}
      >
        <span className="ellipsis">{chosen?.label ?? props.placeholder}</span>
        <span aria-hidden="true">▾</span>
      </button>
      {open && (
        <FloatingNode id={layer.nodeId}>
          <ul ref={layer.refs.setFloating} role="listbox" className="log-picker-list" {...layer.getFloatingProps()}>
            {props.options.map((option) => (
              <li key={option.value} role="option" aria-selected={option.value === props.value}>
                <button
                  type="button"
                  onClick={() => {
                    props.onChange(option.value);
                    setOpen(false);
                  }}
                  className="log-picker-option"
                >
                  {option.label}
                </button>
              </li>
            ))}
          </ul>
        </FloatingNode>
      )}
    </div>
  );
}
