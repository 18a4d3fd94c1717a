// Shared look of the identity screens, over the theme's variables.
import type { CSSProperties } from "react";

export const screenStyle: CSSProperties = {
  position: "fixed",
  inset: 0,
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  background: "var(--color1, #0a0a0a)",
  color: "var(--color, #eee)",
  fontFamily: "inherit",
  padding: 24,
};

// The window has no frame: this strip is where it can be dragged.
export const dragStripStyle: CSSProperties = {
  position: "absolute",
  top: 0,
  left: 0,
  right: 0,
  height: 40,
  WebkitAppRegion: "drag",
} as CSSProperties;

export const columnStyle: CSSProperties = {
  width: "100%",
  maxWidth: 360,
  display: "flex",
  flexDirection: "column",
  gap: 12,
};

const buttonBase: CSSProperties = {
  height: 40,
  borderRadius: 8,
  border: "1px solid var(--borderColor, #333)",
  fontSize: 14,
  fontWeight: 600,
  cursor: "pointer",
  padding: "0 16px",
};

export const primaryButtonStyle: CSSProperties = {
  ...buttonBase,
  background: "var(--blue9, #3b82f6)",
  borderColor: "transparent",
  color: "#fff",
};

export const secondaryButtonStyle: CSSProperties = {
  ...buttonBase,
  background: "var(--color3, #1e1e1e)",
  color: "var(--color, #eee)",
};

export const inputStyle: CSSProperties = {
  height: 40,
  borderRadius: 8,
  border: "1px solid var(--borderColor, #333)",
  background: "var(--color2, #141414)",
  color: "var(--color, #eee)",
  padding: "0 12px",
  fontSize: 14,
};

export const errorStyle: CSSProperties = { color: "var(--red10, #f44)", fontSize: 13, margin: 0 };
