// A button of a call's control row; "leave" is the one that ends the call.
import { Button, type ButtonProps } from "./Button";
import "./widgets.css";

export interface CallButtonProps extends Omit<ButtonProps, "tone" | "size"> {
  tone?: "plain" | "leave";
}

export function CallButton({ tone = "plain", className, ...rest }: CallButtonProps) {
  const classes = ["call-button", tone === "leave" ? "call-button-leave" : null, className].filter(Boolean).join(" ");
  return <Button {...rest} tone="neutral" size="small" className={classes} />;
}
