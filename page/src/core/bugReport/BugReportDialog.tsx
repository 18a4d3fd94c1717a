// The "Report a Bug" sheet. The form is a draft in the cache, so closing the sheet or the
// program loses nothing; a filed report empties it.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { openExternalAddress } from "../widgets/externalLink";
import { Button } from "../widgets/Button";
import { ErrorLine } from "../widgets/ErrorLine";
import { Sheet } from "../widgets/Sheet";
import { fieldClass, TextField } from "../widgets/TextField";
import { EMPTY_DRAFT, readDraft, submitHint, writeDraft, type BugReportDraft } from "./draft";
import { submitBugReport } from "./submitReport";
import "./bugReport.css";

export interface BugReportDialogProps {
  showReportBug: boolean;
  setShowReportBug: (show: boolean) => void;
  identity: { username: string } | null | undefined;
  appVersion?: string | null;
  // The service's transport; tests give their own.
  fetchImpl?: typeof fetch;
}

function Field(props: { label: string; children: ReactNode }) {
  return (
    <label className="bug-report-label">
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
      <h2 className="bug-report-title">Report a Bug</h2>
      {done ? (
        <div className="bug-report-done">
          <p className="bug-report-text">Thanks — your report was filed!</p>
          {issueUrl && (
            <a
              href={issueUrl}
              onClick={(event) => {
                event.preventDefault();
                openExternalAddress(issueUrl);
              }}
              className="bug-report-link"
            >
              View issue
            </a>
          )}
          <Button tone="primary" size="large" bold onClick={close}>
            Done
          </Button>
        </div>
      ) : (
        <form
          key={formKey}
          onSubmit={(event) => {
            event.preventDefault();
            void submit();
          }}
          className="bug-report-form"
        >
          <Field label="Title">
            <TextField autoFocus value={draft.title} onChange={edit("title")} placeholder="Short summary of the bug" className="bug-report-field" />
          </Field>
          <Field label="Your Name">
            <TextField value={draft.reporterName} disabled readOnly className="bug-report-field" />
          </Field>
          <Field label="Description">
            <textarea
              value={draft.description}
              onChange={edit("description")}
              placeholder="Describe the bug in detail"
              className={fieldClass(undefined, "bug-report-field")}
            />
          </Field>
          <Field label="Behaviour">
            <textarea
              value={draft.behaviour}
              onChange={edit("behaviour")}
              placeholder="Expected vs. actual behaviour"
              className={fieldClass(undefined, "bug-report-field")}
            />
          </Field>
          <Field label="Steps to Reproduce">
            <textarea
              value={draft.reproduction}
              onChange={edit("reproduction")}
              placeholder={"1. ...\n2. ...\n3. ..."}
              className={fieldClass(undefined, "bug-report-field")}
            />
          </Field>
          <div className="bug-report-version">
            <span className="bug-report-version-label">Version</span>
            <span data-testid="bug-report-version">{appVersion || "—"}</span>
          </div>
          <ErrorLine text={error} />
          <div className="bug-report-buttons">
            <span
              className="bug-report-submit"
              onMouseEnter={() => setHintShown(true)}
              onMouseLeave={() => setHintShown(false)}
            >
              <Button type="submit" tone="primary" size="large" bold disabled={!canSubmit}>
                {submitting ? "Submitting..." : "Submit Report"}
              </Button>
              {hint !== null && !submitting && hintShown && (
                <span role="tooltip" className="bug-report-hint">
                  {hint}
                </span>
              )}
            </span>
            <Button tone="plain" size="large" bold onClick={close}>
              Cancel
            </Button>
          </div>
        </form>
      )}
    </Sheet>
  );
}
