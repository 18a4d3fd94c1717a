// A button of a call's control row; "leave" is the one that ends the call.
import type { ButtonHTMLAttributes } from "react";
import "./widgets.css";

export interface CallButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  tone?: "plain" | "leave";
}

export function CallButton({ tone = "plain", className, ...rest }: CallButtonProps) {
  const classes = ["call-button", tone === "leave" ? "call-button-leave" : null, className].filter(Boolean).join(" ");
  return <button type="button" {...rest} className={classes} />;
}
