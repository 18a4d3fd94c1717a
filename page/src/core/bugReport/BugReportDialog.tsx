// The "Report a Bug" sheet. The form is a draft in the cache, so closing the sheet or the
// program loses nothing; a filed report empties it.
import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { openExternalAddress } from "../widgets/externalLink";
import { Sheet } from "../widgets/Sheet";
import { EMPTY_DRAFT, readDraft, submitHint, writeDraft, type BugReportDraft } from "./draft";
import { submitBugReport } from "./submitReport";

export interface BugReportDialogProps {
  showReportBug: boolean;
  setShowReportBug: (show: boolean) => void;
  identity: { username: string } | null | undefined;
  appVersion?: string | null;
  // The service's transport; tests give their own.
  fetchImpl?: typeof fetch;
}

const fieldStyle: CSSProperties = {
  width: "100%",
  boxSizing: "border-box",
  padding: "8px 10px",
  borderRadius: 8,
  border: "1px solid var(--borderColor, #333)",
  background: "var(--color2, #1e1e1e)",
  color: "var(--color, #eee)",
  fontSize: 14,
  fontFamily: "inherit",
};

function Field(props: { label: string; children: ReactNode }) {
  return (
    <label style={{ display: "flex", flexDirection: "column", gap: 4, fontSize: 13, fontWeight: 600 }}>
      {props.label}
      {props.children}
    </label>
  );
}

export function BugReportDialog({ showReportBug, setShowReportBug, identity, appVersion, fetchImpl }: BugReportDialogProps) {
  const [draft, setDraft] = useState<BugReportDraft>(EMPTY_DRAFT);
  const [loaded, setLoaded] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [issueUrl, setIssueUrl] = useState<string | null>(null);
  // The thanks view follows a success even when the service gave no address to open.
  const [done, setDone] = useState(false);
  const [formKey, setFormKey] = useState(0);
  const [hintShown, setHintShown] = useState(false);
  const openRef = useRef(showReportBug);
  openRef.current = showReportBug;
  const username = identity?.username ?? "";

  useEffect(() => {
    if (!showReportBug || loaded) return;
    let cancelled = false;
    void readDraft().then((stored) => {
      if (cancelled || !openRef.current) return;
      setDraft({ ...stored, reporterName: username });
      setFormKey((key) => key + 1);
      setLoaded(true);
      setError(null);
      setIssueUrl(null);
    });
    return () => {
      cancelled = true;
    };
  }, [showReportBug, loaded, username]);

  useEffect(() => {
    if (loaded) writeDraft(draft);
  }, [draft, loaded]);

  const edit = (field: keyof BugReportDraft) => (event: { currentTarget: { value: string } }) => {
    const value = event.currentTarget.value;
    setDraft((old) => ({ ...old, [field]: value }));
  };

  const close = () => {
    setShowReportBug(false);
    setLoaded(false);
    setDone(false);
  };

  const hint = submitHint(draft);
  const canSubmit = hint === null && !submitting;

  async function submit() {
    if (!canSubmit) return;
    setSubmitting(true);
    setError(null);
    try {
      const answer = await submitBugReport(draft, appVersion, { fetch: fetchImpl });
      writeDraft(EMPTY_DRAFT);
      setDraft(EMPTY_DRAFT);
      setFormKey((key) => key + 1);
      setIssueUrl(answer.issueUrl);
      setDone(true);
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : "Failed to submit report");
    } finally {
      setSubmitting(false);
    }
  }

  return (
    <Sheet open={showReportBug} label="Report a Bug" onDismiss={close}>
      <h2 style={{ margin: 0, fontSize: 18 }}>Report a Bug</h2>
      {done ? (
        <div style={{ display: "flex", flexDirection: "column", gap: 12 }}>
          <p style={{ margin: 0 }}>Thanks — your report was filed!</p>
          {issueUrl && (
            <a
              href={issueUrl}
              onClick={(event) => {
                event.preventDefault();
                openExternalAddress(issueUrl);
              }}
              style={{ color: "var(--blue10, #3b82f6)" }}
            >
              View issue
            </a>
          )}
          <button type="button" onClick={close} style={buttonStyle(true)}>
            Done
          </button>
        </div>
      ) : (
        <form
          key={formKey}
          onSubmit={(event) => {
            event.preventDefault();
            void submit();
          }}
          style={{ display: "flex", flexDirection: "column", gap: 12, overflowY: "auto", minHeight: 0 }}
        >
          <Field label="Title">
            <input
              autoFocus
              value={draft.title}
              onChange={edit("title")}
              placeholder="Short summary of the bug"
              style={fieldStyle}
            />
          </Field>
          <Field label="Your Name">
            <input value={draft.reporterName} disabled readOnly style={{ ...fieldStyle, opacity: 0.6 }} />
          </Field>
          <Field label="Description">
            <textarea
              value={draft.description}
              onChange={edit("description")}
              placeholder="Describe the bug in detail"
              style={{ ...fieldStyle, height: 110, resize: "vertical" }}
            />
          </Field>
          <Field label="Behaviour">
            <textarea
              value={draft.behaviour}
              onChange={edit("behaviour")}
              placeholder="Expected vs. actual behaviour"
              style={{ ...fieldStyle, height: 110, resize: "vertical" }}
            />
          </Field>
          <Field label="Steps to Reproduce">
            <textarea
              value={draft.reproduction}
              onChange={edit("reproduction")}
              placeholder={"1. ...\n2. ...\n3. ..."}
              style={{ ...fieldStyle, height: 110, resize: "vertical" }}
            />
          </Field>
          <div style={{ display: "flex", justifyContent: "space-between", fontSize: 13 }}>
            <span style={{ fontWeight: 600 }}>Version</span>
            <span data-testid="bug-report-version">{appVersion || "—"}</span>
          </div>
          {error && (
            <p role="alert" style={{ margin: 0, color: "var(--red10, #f44)", fontSize: 13 }}>
              {error}
            </p>
          )}
          <div style={{ display: "flex", gap: 8 }}>
            <span
              style={{ position: "relative", display: "inline-flex" }}
              onMouseEnter={() => setHintShown(true)}
              onMouseLeave={() => setHintShown(false)}
            >
              <button type="submit" disabled={!canSubmit} style={buttonStyle(canSubmit)}>
                {submitting ? "Submitting..." : "Submit Report"}
              </button>
              {hint !== null && !submitting && hintShown && (
                <span role="tooltip" style={tooltipStyle}>
                  {hint}
                </span>
              )}
            </span>
            <button type="button" onClick={close} style={buttonStyle(true, true)}>
              Cancel
            </button>
          </div>
        </form>
      )}
    </Sheet>
  );
}

function buttonStyle(enabled: boolean, plain = false): CSSProperties {
  return {
    padding: "8px 16px",
    borderRadius: 8,
    border: plain ? "1px solid var(--borderColor, #333)" : "none",
    background: plain ? "transparent" : "var(--accentBackground, #5865f2)",
    color: plain ? "var(--color, #eee)" : "var(--accentColor, #fff)",
    fontWeight: 600,
    cursor: enabled ? "pointer" : "default",
    opacity: enabled ? 1 : 0.5,
  };
}

const tooltipStyle: CSSProperties = {
  position: "absolute",
  bottom: "calc(100% + 6px)",
  left: 0,
  whiteSpace: "nowrap",
  padding: "4px 8px",
  borderRadius: 6,
  background: "var(--color12, #eee)",
  color: "var(--color1, #111)",
  fontSize: 12,
  pointerEvents: "none",
};
