// The timeline, messages and files views: one paged query each.
import { useState } from "react";
import { ModalDialog } from "../../core/widgets";
import { MessagePicture } from "../../core/media/Media";
import { auditLogText, type AuditEntry } from "../auditLog/auditLogText";
import { pageCursor } from "../pageCursor";
import {
  formatByteSize,
  historyQuery,
  lastSegment,
  localDateTime,
  LOG_PATHS,
  mediaQuery,
  messagesQuery,
  type LogMediaRow,
  type LogMessageRow,
  type LogScope,
} from "./logBrowserApi";
import { NO_NAMES, type LogNames } from "./logDirectory";
import { LoadMore, Notice, PERMISSION_TEXT, rowStyle, Spinner, timeStyle } from "./shared";
import { usePagedLogQuery, type PagedLogState } from "./usePagedLogQuery";

interface ViewProps {
  serverUrl: string;
  scope: LogScope;
  names?: LogNames;
}

function Paged<Row>(props: { state: PagedLogState<Row>; empty: string; children: (rows: Row[]) => React.ReactNode }) {
  const { state } = props;
  if (state.forbidden) return <Notice>{PERMISSION_TEXT}</Notice>;
  if (state.error !== null) return <Notice tone="error">{state.error}</Notice>;
  if (state.loading) return <Spinner />;
  if (state.rows.length === 0) return <Notice>{props.empty}</Notice>;
  return (
    <>
      {props.children(state.rows)}
      {state.hasMore && <LoadMore busy={state.loadingMore} onPress={state.loadMore} />}
    </>
  );
}

export function TimelineView({ serverUrl, scope }: ViewProps) {
  const state = usePagedLogQuery<AuditEntry>(serverUrl, LOG_PATHS.history, historyQuery(scope), (row) => pageCursor(row.timestamp, row.id));
  return (
    <Paged state={state} empty="Nothing logged yet.">
      {(rows) =>
        rows.map((entry) => (
          <div key={entry.id} data-testid="log-row" style={rowStyle}>
            <span>{auditLogText(entry)}</span>
            <span style={timeStyle}>{localDateTime(entry.timestamp)}</span>
          </div>
        ))
      }
    </Paged>
  );
}

export const messageHeading = (row: LogMessageRow, names: LogNames = NO_NAMES) =>
  `#${names.channel(row.channelId)} · ${names.user(row.senderId)}`;

export function MessagesView({ serverUrl, scope, names = NO_NAMES }: ViewProps) {
  const state = usePagedLogQuery<LogMessageRow>(serverUrl, LOG_PATHS.messages, messagesQuery(scope), (row) => pageCursor(row.timestamp, row.id));
  return (
    <Paged state={state} empty="No messages match.">
      {(rows) =>
        rows.map((row) => (
          <div key={row.id} data-testid="log-row" style={rowStyle}>
            <span style={timeStyle}>
              {messageHeading(row, names)}
              {row.deletedAt ? " · deleted" : ""}
              {row.editedAt ? " · edited" : ""} · {localDateTime(row.timestamp)}
            </span>
            <span style={{ whiteSpace: "pre-wrap", wordBreak: "break-word" }}>{row.content}</span>
          </div>
        ))
      }
    </Paged>
  );
}

function FileTile({ serverUrl, row, names, onOpen }: { serverUrl: string; row: LogMediaRow; names: LogNames; onOpen: (shownAs: string) => void }) {
  const isImage = row.mimeType.startsWith("image/");
  return (
    <div data-testid="log-file" style={{ width: 180, border: "1px solid var(--borderColor, #2a2a2a)", borderRadius: 8, padding: 8, fontSize: 12, display: "flex", flexDirection: "column", gap: 4 }}>
      <div style={{ height: 120, display: "flex", alignItems: "center", justifyContent: "center", overflow: "hidden" }}>
        {isImage ? (
          <MessagePicture serverUrl={serverUrl} address={serverUrl.replace(/\/+$/, "") + row.url} alt={lastSegment(row.url)} onOpen={(_, shownAs) => shownAs && onOpen(shownAs)} />
        ) : (
          <span style={{ fontSize: 16, color: "var(--placeholderColor, #999)" }}>{row.mimeType.split("/")[0] || "file"}</span>
        )}
      </div>
      <span style={{ overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>{lastSegment(row.url)}</span>
      <span style={timeStyle}>
        {formatByteSize(row.sizeBytes)} · {names.user(row.uploaderKey)}
      </span>
      <span style={timeStyle}>{localDateTime(row.createdAt)}</span>
    </div>
  );
}

export function FilesView({ serverUrl, scope, names = NO_NAMES }: ViewProps) {
  const state = usePagedLogQuery<LogMediaRow>(serverUrl, LOG_PATHS.media, mediaQuery(scope), (row) => pageCursor(row.createdAt, row.id));
  const [preview, setPreview] = useState<{ row: LogMediaRow; src: string } | null>(null);
  return (
    <>
      <Paged state={state} empty="No files match.">
        {(rows) => (
          <div style={{ display: "flex", flexWrap: "wrap", gap: 12, padding: 16 }}>
            {rows.map((row) => (
              <FileTile key={row.id} serverUrl={serverUrl} row={row} names={names} onOpen={(src) => setPreview({ row, src })} />
            ))}
          </div>
        )}
      </Paged>
      <ModalDialog
        open={preview !== null}
        onClose={() => setPreview(null)}
        width={720}
        title={preview ? lastSegment(preview.row.url) || "Preview" : "Preview"}
        description={
          preview
            ? `${preview.row.mimeType} · ${formatByteSize(preview.row.sizeBytes)} · uploaded ${localDateTime(preview.row.createdAt)}`
            : undefined
        }
      >
        {preview && <img src={preview.src} alt="" style={{ maxWidth: "100%", maxHeight: "70vh", objectFit: "contain" }} />}
      </ModalDialog>
    </>
  );
}
