// The kit's one button. `tone` is its colour, `size` its padding and type; each pair is a look
// some screen already has, so a screen picks the look it had rather than a new one.
import type { ButtonHTMLAttributes, Ref } from "react";
import "./Button.css";

export type ButtonTone =
  // Bordered, transparent.
  | "plain"
  // The theme's accent pair.
  | "primary"
  // White text on the accent.
  | "accent"
  // White text on the danger colour.
  | "danger"
  // White text on the success colour.
  | "success"
  // A filled grey.
  | "neutral"
  // Danger text on a dark red.
  | "quietDanger"
  // Bordered grey beside an accent button on the identity screens.
  | "secondary";

export type ButtonSize =
  // The controls of a call and the microphone picker.
  | "small"
  // Forms and settings rows.
  | "medium"
  // The administration tabs.
  | "wide"
  // The confirming button of a dialog.
  | "large"
  // As tall as a text field, on the identity screens.
  | "tall"
  | "tallSmall";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  tone?: ButtonTone;
  size?: ButtonSize;
  // Semi-bold text, as the settings rows have it.
  bold?: boolean;
  ref?: Ref<HTMLButtonElement>;
}

function buttonClass(tone: ButtonTone = "plain", size: ButtonSize = "medium", bold = false, extra?: string) {
  return ["button", `button-${tone}`, `button-${size}`, bold ? "button-bold" : null, extra].filter(Boolean).join(" ");
}

export function Button({ tone, size, bold, className, type = "button", ...rest }: ButtonProps) {
  return <button type={type} {...rest} className={buttonClass(tone, size, bold, className)} />;
}
