// The three record kinds at once, one page each, merged newest first.
import { useEffect, useMemo, useState } from "react";
import { auditLogText, type AuditEntry } from "../auditLog/auditLogText";
import {
  fetchLogPage,
  formatByteSize,
  historyQuery,
  localDateTime,
  LOG_PATHS,
  mediaQuery,
  messagesQuery,
  type LogMediaRow,
  type LogMessageRow,
  type LogPage,
  type LogScope,
} from "./logBrowserApi";
import { NO_NAMES, type LogNames } from "./logDirectory";
import { Notice, PERMISSION_TEXT, Spinner } from "./shared";

export interface MergedRow {
  key: string;
  kind: "activity" | "message" | "file";
  text: string;
  time: string;
}

const timeOf = (time: string) => {
  const value = new Date(time).getTime();
  return Number.isNaN(value) ? 0 : value;
};

type AllOutcome = { kind: "rows"; rows: MergedRow[] } | { kind: "forbidden" } | { kind: "invalid"; error: string };

/** Merges the three pages: history, then messages, then files, then a stable sort newest first. */
export function mergeLogPages(
  history: LogPage<AuditEntry>,
  messages: LogPage<LogMessageRow>,
  files: LogPage<LogMediaRow>,
  names: LogNames = NO_NAMES,
): AllOutcome {
  const pages = [history, messages, files];
  if (pages.some((page) => page.kind === "forbidden")) return { kind: "forbidden" };
  const invalid = pages.find((page) => page.kind === "invalid");
  if (invalid?.kind === "invalid") return { kind: "invalid", error: invalid.error };
  const rowsOf = <Row,>(page: LogPage<Row>) => (page.kind === "rows" ? page.rows : []);
  const merged: MergedRow[] = [
    ...rowsOf(history).map((entry): MergedRow => ({ key: `h${entry.id}`, kind: "activity", text: auditLogText(entry), time: entry.timestamp })),
    ...rowsOf(messages).map((row): MergedRow => ({
      key: `m${row.id}`,
      kind: "message",
      text: `#${names.channel(row.channelId)} · ${names.user(row.senderId)}: ${row.content}`,
      time: row.timestamp,
    })),
    ...rowsOf(files).map((row): MergedRow => ({
      key: `f${row.id}`,
      kind: "file",
      text: `${names.user(row.uploaderKey)} uploaded ${row.url} (${formatByteSize(row.sizeBytes)})`,
      time: row.createdAt,
    })),
  ];
  // Array.prototype.sort is stable, so equal times keep the order above.
  merged.sort((a, b) => timeOf(b.time) - timeOf(a.time));
  return { kind: "rows", rows: merged };
}

export function AllView({ serverUrl, scope, names = NO_NAMES }: { serverUrl: string; scope: LogScope; names?: LogNames }) {
  // The pages are kept as they came, so that names arriving later still reach the rows.
  const [pages, setPages] = useState<{ history: LogPage<AuditEntry>; messages: LogPage<LogMessageRow>; files: LogPage<LogMediaRow> } | null>(null);
  const key = JSON.stringify([serverUrl, scope]);
  useEffect(() => {
    let live = true;
    setPages(null);
    void Promise.all([
      fetchLogPage<AuditEntry>(serverUrl, LOG_PATHS.history, historyQuery(scope)),
      fetchLogPage<LogMessageRow>(serverUrl, LOG_PATHS.messages, messagesQuery(scope)),
      fetchLogPage<LogMediaRow>(serverUrl, LOG_PATHS.media, mediaQuery(scope)),
    ]).then(([history, messages, files]) => {
      if (live) setPages({ history, messages, files });
    });
    return () => {
      live = false;
    };
    // `key` stands for the server and the scope's three values.
  }, [key]);

  const outcome = useMemo(() => pages && mergeLogPages(pages.history, pages.messages, pages.files, names), [pages, names]);
  if (outcome === null) return <Spinner />;
  if (outcome.kind === "forbidden") return <Notice>{PERMISSION_TEXT}</Notice>;
  if (outcome.kind === "invalid") return <Notice tone="error">{outcome.error}</Notice>;
  if (outcome.rows.length === 0) return <Notice>Nothing to show.</Notice>;
  return (
    <>
      {outcome.rows.map((row) => (
        <div key={row.key} data-testid="log-row" className="log-row log-row-line">
          <span className="log-time log-kind">{row.kind}</span>
          <span className="log-line-text">{row.text}</span>
          <span className="log-time">{localDateTime(row.time)}</span>
        </div>
      ))}
    </>
  );
}
