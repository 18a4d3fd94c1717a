// The server's record of changes as sentences, newest first, with paging; in the desktop host
// a holder of the log-browser permission can open the log browser from here.
import { useEffect, useState } from "react";
import { invokeHost, isDesktopHost } from "../../core/hostBridge";
import { useHasPermission } from "../../core/permissions";
import { TabHeading } from "../adminUi";
import { pageCursor } from "../pageCursor";
import { AUDIT_PAGE_SIZE, auditLogApi } from "./auditLogApi";
import { auditLogText, type AuditEntry } from "./auditLogText";
import { Button } from "../../core/widgets";
import "./auditLog.css";

export function AuditLogTab(props: { serverUrl: string; desktopHost?: boolean }) {
  const { serverUrl } = props;
  const desktop = props.desktopHost ?? isDesktopHost;
  const mayBrowse = useHasPermission(serverUrl, "access_log_browser");
  const [entries, setEntries] = useState<AuditEntry[]>([]);
  const [forbidden, setForbidden] = useState(false);
  const [more, setMore] = useState(false);
  const [loading, setLoading] = useState(false);
  const [opening, setOpening] = useState(false);

  useEffect(() => {
    let live = true;
    void auditLogApi.page(serverUrl).then((page) => {
      if (!live) return;
      if (page.ok) {
        setEntries(page.entries);
        setMore(page.entries.length >= AUDIT_PAGE_SIZE);
      } else if (page.forbidden) setForbidden(true);
    });
    return () => {
      live = false;
    };
  }, [serverUrl]);

  const loadMore = async () => {
    const last = entries[entries.length - 1];
    if (!last) return;
    setLoading(true);
    const page = await auditLogApi.page(serverUrl, pageCursor(last.timestamp, last.id));
    setLoading(false);
    if (page.ok) {
      setEntries((old) => [...old, ...page.entries]);
      setMore(page.entries.length >= AUDIT_PAGE_SIZE);
    } else if (page.forbidden) setForbidden(true);
  };

  const openBrowser = async () => {
    setOpening(true);
    try {
      await invokeHost("open_log_browser");
    } catch (error) {
      console.error("[audit-log] failed to open Log Browser:", error);
    } finally {
      setOpening(false);
    }
  };

  return (
    <div>
      <TabHeading title="Audit Log" text="Every moderation, role, channel and membership change on this server." />
      {desktop && mayBrowse && (
        <Button size="wide" className="audit-browse" disabled={opening} onClick={() => void openBrowser()}>
          {opening ? "Opening…" : "Open Log Browser"}
        </Button>
      )}
      {forbidden ? (
        <div className="muted-text">You need the View Audit Log permission to see this.</div>
      ) : entries.length === 0 ? (
        <div className="muted-text">Nothing logged yet.</div>
      ) : (
        <div data-testid="audit-log">
          {entries.map((entry, index) => (
            <div
              key={`${entry.id}-${index}`}
              className="audit-row"
            >
              <span className="audit-text">{auditLogText(entry)}</span>
              <span className="audit-time">{new Date(entry.timestamp).toLocaleString()}</span>
            </div>
          ))}
          {more && !forbidden && (
            <Button size="wide" className="audit-more" disabled={loading} onClick={() => void loadMore()}>
              {loading ? "Loading…" : "Load more"}
            </Button>
          )}
        </div>
      )}
    </div>
  );
}
