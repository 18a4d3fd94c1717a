export { BugReportDialog, type BugReportDialogProps } from "./BugReportDialog";
export { DRAFT_KEY, EMPTY_DRAFT, type BugReportDraft } from "./draft";
export { hostPlatform, submitBugReport } from "./submitReport";
