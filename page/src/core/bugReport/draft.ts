// The bug-report form, kept in the key/value cache while the user types.
import { hydrateCache, writeCache } from "../cache/kvCache";

export const DRAFT_KEY = "lumetta-bug-report-draft";

export interface BugReportDraft {
  title: string;
  reporterName: string;
  description: string;
  behaviour: string;
  reproduction: string;
}

export const EMPTY_DRAFT: BugReportDraft = Object.freeze({
  title: "",
  reporterName: "",
  description: "",
  behaviour: "",
  reproduction: "",
});

const FIELDS = Object.keys(EMPTY_DRAFT) as (keyof BugReportDraft)[];

// Keys missing from the stored text (an older version's draft) stay empty; anything
// unreadable gives the empty draft.
export async function readDraft(): Promise<BugReportDraft> {
  try {
    const text = await hydrateCache(DRAFT_KEY);
    if (text === null) return { ...EMPTY_DRAFT };
    const stored = JSON.parse(text) as Record<string, unknown> | null;
    const draft = { ...EMPTY_DRAFT };
    if (stored && typeof stored === "object") {
      for (const field of FIELDS) if (typeof stored[field] === "string") draft[field] = stored[field] as string;
    }
    return draft;
  } catch {
    return { ...EMPTY_DRAFT };
  }
}

export function writeDraft(draft: BugReportDraft) {
  writeCache(DRAFT_KEY, JSON.stringify(draft));
}

// Why the report cannot be sent yet, or null when it can.
export function submitHint(draft: BugReportDraft): string | null {
  const hasBody = [draft.description, draft.behaviour, draft.reproduction].some((text) => text.trim() !== "");
  if (draft.title.trim() !== "" && draft.reporterName.trim() !== "" && hasBody) return null;
  return draft.title.trim() === "" ? "Enter a title first" : "Add a description, behaviour, or reproduction steps";
}
