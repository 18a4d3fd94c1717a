// One row of the context and role-gated menus.
import { useState, type ReactNode } from "react";
import { MENU_ROW_HEIGHT } from "./placement";

export function MenuRow(props: {
  label: string;
  icon?: ReactNode;
  destructive?: boolean;
  fontFamily?: string;
  trailing?: ReactNode;
  onChoose: () => void;
}) {
  const [hover, setHover] = useState(false);
  const background = hover ? (props.destructive ? "var(--red4, #3a1010)" : "var(--color4, #2a2a2a)") : "transparent";
  return (
    <button
      type="button"
      role="menuitem"
      onClick={props.onChoose}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      style={{
        display: "flex",
        alignItems: "center",
        gap: 10,
        width: "100%",
        height: MENU_ROW_HEIGHT,
        padding: "0 14px",
        border: "none",
        borderRadius: 4,
        background,
        color: props.destructive ? "var(--red10, #f44)" : "var(--color, #eee)",
        fontSize: 13,
        fontFamily: props.fontFamily ?? "Segoe UI, sans-serif",
        textAlign: "left",
        cursor: "pointer",
        boxSizing: "border-box",
      }}
    >
      {props.icon !== undefined && <span style={{ display: "flex", opacity: 0.8, flexShrink: 0 }}>{props.icon}</span>}
      <span style={{ flex: 1, minWidth: 0, overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>
        {props.label}
      </span>
      {props.trailing}
    </button>
  );
}
