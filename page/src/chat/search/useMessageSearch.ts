// The search panel's state: searches 300 ms after typing, at once on Enter, further pages on
// request; a newer search makes older answers void.
import { useCallback, useEffect, useRef, useState } from "react";
import { apiFetch } from "../../core/api";
import { applyAnswer, IDLE_SEARCH, searchPath, type SearchState } from "./searchResults";

export const SEARCH_DELAY_MS = 300;

export function useMessageSearch(serverUrl: string, query: string) {
  const [state, setState] = useState<SearchState>(IDLE_SEARCH);
  const counter = useRef(0);
  const stateRef = useRef(state);
  stateRef.current = state;

  const run = useCallback(
    async (text: string, more: boolean) => {
      const ticket = ++counter.current;
      const cursor = more ? stateRef.current.nextCursor : null;
      setState((s) => (more ? { ...s, loadingMore: true } : { ...s, status: "loading" }));
      let status = 0;
      let body: unknown = null;
      try {
        const response = await apiFetch(serverUrl, searchPath(text, cursor));
        status = response.status;
        try {
          body = await response.json();
        } catch {
          body = null;
        }
      } catch {
        status = 0;
      }
      if (ticket !== counter.current) return;
      setState((s) => applyAnswer(s, status, body, more));
    },
    [serverUrl],
  );

  useEffect(() => {
    if (!query.trim()) {
      counter.current++;
      setState(IDLE_SEARCH);
      return;
    }
    const timer = setTimeout(() => void run(query, false), SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [query, run]);

  useEffect(
    () => () => {
      counter.current++;
    },
    [],
  );

  const searchNow = useCallback(() => {
    if (query.trim()) void run(query, false);
  }, [query, run]);

  const loadMore = useCallback(() => {
    const s = stateRef.current;
    if (!s.hasMore || s.loadingMore || s.status === "loading" || s.nextCursor === null) return;
    void run(query, true);
  }, [query, run]);

  return { state, searchNow, loadMore };
}
