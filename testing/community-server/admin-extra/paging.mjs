// Newest-first pages of timed records. The cursor is the last row shown: `before` (its time)
// and, when the caller sends it, `beforeId` (its id), so rows that share a time with it are
// neither skipped nor repeated. `before` alone continues strictly before that time.
import { HttpError } from "../http.mjs";

const compareIds = (a, b) => String(a).localeCompare(String(b), "en", { numeric: true });

export function newestFirstPage(rows, timeOf, url, size) {
  const before = url.searchParams.get("before");
  const beforeId = url.searchParams.get("beforeId");
  const limit = before === null ? Infinity : Date.parse(before);
  if (Number.isNaN(limit)) throw new HttpError(400, "The paging cursor is not a time");
  const after = (row) => {
    const time = Date.parse(timeOf(row));
    if (time !== limit || beforeId === null) return time < limit;
    return compareIds(row.id, beforeId) < 0;
  };
  return rows
    .map((row) => ({ row, time: Date.parse(timeOf(row)) }))
    .sort((a, b) => b.time - a.time || compareIds(b.row.id, a.row.id))
    .map(({ row }) => row)
    .filter(after)
    .slice(0, size);
}
