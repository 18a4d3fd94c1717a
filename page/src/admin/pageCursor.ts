// Where a newest-first page of records continues: the last row's time and id. `before` alone
// would skip the rows that share that time; `beforeId` lets the server keep them.
export interface PageCursor {
  before: string;
  beforeId: string;
}

export const pageCursor = (time: string, id: string | number): PageCursor => ({ before: time, beforeId: String(id) });

export function addCursor(query: URLSearchParams, cursor: PageCursor | undefined): URLSearchParams {
  if (cursor?.before) {
    query.set("before", cursor.before);
    if (cursor.beforeId) query.set("beforeId", cursor.beforeId);
  }
  return query;
}
