// Small pieces the log views share.
import type { ReactNode } from "react";
import "./logBrowser.css";

export const PERMISSION_TEXT = "You need the Access Log Browser permission on this server to see this.";

export function Spinner() {
  return (
    <div role="status" aria-label="Loading" className="log-notice">
      <span className="spinner" aria-hidden="true">
        ◌
      </span>
    </div>
  );
}

export function Notice(props: { children: ReactNode; tone?: "error" }) {
  return (
    <div role={props.tone === "error" ? "alert" : undefined} className={props.tone === "error" ? "log-notice log-notice-error" : "log-notice"}>
      {props.children}
    </div>
  );
}

export function LoadMore(props: { busy: boolean; onPress: () => void }) {
  return (
    <button type="button" disabled={props.busy} onClick={props.onPress} className="log-load-more">
      {props.busy ? "Loading…" : "Load more"}
    </button>
  );
}
