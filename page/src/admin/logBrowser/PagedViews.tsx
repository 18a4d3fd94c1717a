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
import { LoadMore, Notice, PERMISSION_TEXT, Spinner } from "./shared";
import { usePagedLogQuery, type PagedLogState } from "./usePagedLogQuery";
import "../../core/widgets/looks.css";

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
          <div key={entry.id} data-testid="log-row" className="log-row">
            <span>{auditLogText(entry)}</span>
            <span className="log-time">{localDateTime(entry.timestamp)}</span>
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
          <div key={row.id} data-testid="log-row" className="log-row">
            <span className="log-time">
              {messageHeading(row, names)}
              {row.deletedAt ? " · deleted" : ""}
              {row.editedAt ? " · edited" : ""} · {localDateTime(row.timestamp)}
            </span>
            <span className="log-content">{row.content}</span>
          </div>
        ))
      }
    </Paged>
  );
}

function FileTile({ serverUrl, row, names, onOpen }: { serverUrl: string; row: LogMediaRow; names: LogNames; onOpen: (shownAs: string) => void }) {
  const isImage = row.mimeType.startsWith("image/");
  return (
    <div data-testid="log-file" className="log-file">
      <div className="log-file-picture">
        {isImage ? (
          <MessagePicture serverUrl={serverUrl} address={serverUrl.replace(/\/+$/, "") + row.url} alt={lastSegment(row.url)} onOpen={(_, shownAs) => shownAs && onOpen(shownAs)} />
        ) : (
          <span className="log-file-kind">{row.mimeType.split("/")[0] || "file"}</span>
        )}
      </div>
      <span className="ellipsis">{lastSegment(row.url)}</span>
      <span className="log-time">
        {formatByteSize(row.sizeBytes)} · {names.user(row.uploaderKey)}
      </span>
      <span className="log-time">{localDateTime(row.createdAt)}</span>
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
          <div className="log-files">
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
        {preview && <img src={preview.src} alt="" className="log-preview" />}
      </ModalDialog>
    </>
  );
}
