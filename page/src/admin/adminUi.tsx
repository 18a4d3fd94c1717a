// Small pieces every administration tab uses: its heading and a status line.
import type { ReactNode } from "react";
import "./admin.css";

export function TabHeading(props: { title: string; text?: ReactNode }) {
  return (
    <div className="admin-heading">
      <h2 className="admin-title">{props.title}</h2>
      {props.text && <div className="admin-heading-text">{props.text}</div>}
    </div>
  );
}

export function StatusLine(props: { status: { text: string; tone: "success" | "error" } | null; testId?: string }) {
  if (!props.status) return null;
  return (
    <div role="status" data-testid={props.testId} className={`admin-status admin-status-${props.status.tone}`}>
      {props.status.text}
    </div>
  );
}
