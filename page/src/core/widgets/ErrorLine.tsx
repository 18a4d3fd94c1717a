// The line under a form that says what went wrong, and the one that says it was saved.
import type { CSSProperties } from "react";
import "./widgets.css";

interface LineProps {
  text: string | null | undefined;
  // "small" is the 12 pixel text of rows and composers; "inherit" takes the text size around it.
  size?: "small" | "inherit";
  testId?: string;
  className?: string;
  style?: CSSProperties;
}

function lineClass(base: string, props: LineProps) {
  return [base, props.size ? `line-${props.size}` : null, props.className].filter(Boolean).join(" ");
}

export function ErrorLine(props: LineProps) {
  if (!props.text) return null;
  return (
    <div role="alert" data-testid={props.testId} className={lineClass("error-line", props)} style={props.style}>
      {props.text}
    </div>
  );
}

export function SavedLine(props: LineProps) {
  if (!props.text) return null;
  return (
    <div data-testid={props.testId} className={lineClass("saved-line", props)} style={props.style}>
      {props.text}
    </div>
  );
}
