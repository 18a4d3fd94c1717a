// One paged log view: the first page whenever the server, path or query changes, then
// "Load more" with the last row's cursor while pages come back full.
import { useCallback, useEffect, useRef, useState } from "react";
import type { PageCursor } from "../pageCursor";
import { fetchLogPage, PAGE_SIZE } from "./logBrowserApi";

export interface PagedLogState<Row> {
  rows: Row[];
  loading: boolean;
  loadingMore: boolean;
  hasMore: boolean;
  forbidden: boolean;
  error: string | null;
  loadMore: () => void;
}

export function usePagedLogQuery<Row>(
  serverUrl: string,
  path: string,
  values: Record<string, string>,
  cursorOf: (row: Row) => PageCursor,
): PagedLogState<Row> {
  const [rows, setRows] = useState<Row[]>([]);
  const [loading, setLoading] = useState(true);
  const [loadingMore, setLoadingMore] = useState(false);
  const [hasMore, setHasMore] = useState(false);
  const [forbidden, setForbidden] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const generation = useRef(0);
  const cursor = useRef(cursorOf);
  cursor.current = cursorOf;
  const key = JSON.stringify([serverUrl, path, values]);

  const run = useCallback(
    async (cursor: PageCursor | undefined, ownGeneration: number) => {
      const page = await fetchLogPage<Row>(serverUrl, path, values, cursor);
      if (ownGeneration !== generation.current) return;
      setLoading(false);
      setLoadingMore(false);
      if (page.kind === "forbidden") {
        setForbidden(true);
        setHasMore(false);
      } else if (page.kind === "invalid") {
        setError(page.error);
        setRows([]);
        setHasMore(false);
      } else if (page.kind === "rows") {
        setRows((old) => (cursor === undefined ? page.rows : [...old, ...page.rows]));
        setHasMore(page.rows.length >= PAGE_SIZE);
      }
    },
    // `key` stands for the three inputs.
    [key],
  );

  useEffect(() => {
    generation.current += 1;
    setRows([]);
    setLoading(true);
    setLoadingMore(false);
    setHasMore(false);
    setForbidden(false);
    setError(null);
    void run(undefined, generation.current);
  }, [run]);

  const loadMore = useCallback(() => {
    if (loadingMore || rows.length === 0) return;
    setLoadingMore(true);
    void run(cursor.current(rows[rows.length - 1]), generation.current);
  }, [loadingMore, rows, run]);

  return { rows, loading, loadingMore, hasMore, forbidden, error, loadMore };
}
