// The page's shared journal client. Under the desktop host its batches go to the host's
// session journal; a test page may collect them in `__LUMETTA_JOURNAL_TEST__`; else
// entries stay in memory only.
import { invokeHost, isDesktopHost } from "../hostBridge";
import { createJournal, type JournalEntry } from "./createJournal";

export { createJournal } from "./createJournal";
export type { JournalClient, JournalEntry, JournalLevel, JournalOptions } from "./createJournal";
export { BOT_TOKEN_PREFIX, errorInfo, isSensitiveKey, redactText, sanitize, shortId } from "./redact";

declare global {
  interface Window {
    __LUMETTA_JOURNAL_TEST__?: unknown[];
  }
}

function chooseSink(): ((batch: JournalEntry[]) => Promise<unknown>) | undefined {
  if (isDesktopHost) return (batch) => invokeHost("journal_append", { events: batch });
  const testArray = typeof window === "undefined" ? undefined : window.__LUMETTA_JOURNAL_TEST__;
  if (Array.isArray(testArray)) {
    return async (batch) => {
      testArray.push(...batch);
    };
  }
  return undefined;
}

const sink = chooseSink();

export const journalHasSink: boolean = sink !== undefined;

export const journal = createJournal({ send: sink });

export interface PreviousSession {
  endedCleanly?: boolean;
  updating?: boolean;
  bootRelation?: string;
  lastRecordMs?: number | null;
  [key: string]: unknown;
}

export interface JournalStatus {
  enabled: boolean;
  dir?: string;
  file?: string;
  previous?: PreviousSession | null;
}

export async function getJournalStatus(): Promise<JournalStatus> {
  if (!isDesktopHost) return { enabled: false };
  try {
    const status = await invokeHost<JournalStatus>("journal_status");
    return status && typeof status === "object" ? status : { enabled: false };
  } catch {
    return { enabled: false };
  }
}

export function openJournalFolder(): Promise<void> {
  return invokeHost<null>("journal_open_dir").then(() => undefined);
}
