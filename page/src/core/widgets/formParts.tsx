// Shared looks of the administration tabs' text, fields and list rows.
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
