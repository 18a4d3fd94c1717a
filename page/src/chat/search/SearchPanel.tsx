// The message search panel of a server: the query with filter completion, the server's
// warnings, the hits and the texts for each state.
import { useMemo, useRef, useState, type KeyboardEvent } from "react";
import { X } from "lucide-react";
import type { Channel, Member } from "../../core/store/appStore";
import { renderMentions } from "./mentions";
import { markdownAsPlainText } from "./plainText";
import { acceptSuggestion, suggestionsFor, tokenAtCaret, warningKey, type Suggestion } from "./searchHints";
import { highlightParts, snippet, type SearchResult, type SearchState } from "./searchResults";
import { useMessageSearch } from "./useMessageSearch";
import "./search.css";
import { TextField } from "../../core/widgets";

export interface SearchPanelProps {
  serverUrl: string;
  members: readonly Member[];
  channels: readonly Channel[];
  onClose(): void;
  onOpenResult(result: SearchResult): void;
  fullWidth?: boolean;
}

const STATUS_TEXT: Partial<Record<SearchState["status"], string>> = {
  unsupported: "This server is running a version without search. Ask whoever runs it to update the server.",
  limited: "That was a lot of searching. Wait a moment and try again.",
  error: "The search failed. Check your connection and try again.",
};

function sampleName(members: readonly Member[]): string {
  const first = members.map((m) => m.nickname || m.username).find(Boolean) ?? "alex";
  return first.split(/\s+/)[0]!;
}

function examples(members: readonly Member[]): [string, string][] {
  return [
    [`from:${sampleName(members)}`, "messages written by someone"],
    ["in:general", "one channel (or channels:)"],
    ["has:link", "link, image, video, gif, file, reply, edited"],
    ["when:today", "today, yesterday, week, month, year, 2026-10-31"],
    ["before:2026-10-01", "earlier than a date (and after:)"],
    ['contains:"good morning"', "an exact phrase"],
  ];
}

function timeText(timestamp: string): string {
  const date = new Date(timestamp);
  return timestamp && !Number.isNaN(date.getTime()) ? date.toLocaleString() : "";
}

function ResultRow(props: { result: SearchResult; highlight: readonly string[]; members: readonly Member[]; onOpen(): void }) {
  const { result } = props;
  const body = result.type === "gif" && !result.content.trim() ? "[GIF]" : snippet(renderMentions(markdownAsPlainText(result.content), props.members), props.highlight);
  return (
    <button
      type="button"
      data-testid="search-result"
      onClick={props.onOpen}
      className="search-result"
    >
      <span className="search-result-where">
        #{result.channelName} · <strong className="search-result-sender">{result.senderName || "Someone"}</strong> {timeText(result.timestamp)}
      </span>
      <span className="search-result-text">
        {highlightParts(body, props.highlight).map((part, i) =>
          part.mark ? (
            <mark key={i} className="search-mark">
              {part.text}
            </mark>
          ) : (
            <span key={i}>{part.text}</span>
          ),
        )}
      </span>
    </button>
  );
}

export function SearchPanel(props: SearchPanelProps) {
  const [query, setQuery] = useState("");
  const [caret, setCaret] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const { state, searchNow, loadMore } = useMessageSearch(props.serverUrl, query);
  const token = tokenAtCaret(query, caret);
  const suggestions: Suggestion[] = useMemo(
    () => (query.trim() ? suggestionsFor(token.text, { members: props.members, channels: props.channels }) : []),
    [query, token.text, props.members, props.channels],
  );

  const accept = (suggestion: Suggestion) => {
    const next = acceptSuggestion(query, caret, suggestion);
    setQuery(next.value);
    setCaret(next.caret);
    requestAnimationFrame(() => {
      input.current?.focus();
      input.current?.setSelectionRange(next.caret, next.caret);
    });
  };
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      searchNow();
    } else if (event.key === "Escape") {
      event.preventDefault();
      props.onClose();
    } else if (event.key === "Tab" && query.trim() && suggestions.length > 0) {
      event.preventDefault();
      accept(suggestions[0]!);
    }
  };

  const tokenKey = warningKey(token.text);
  const warnings = state.warnings.filter((w) => !(suggestions.length > 0 && warningKey(w.filter) === tokenKey));
  let statusText: string | null = STATUS_TEXT[state.status] ?? null;
  if (state.status === "loading" && state.results.length === 0) statusText = "Searching…";
  if (state.status === "done" && state.results.length === 0) statusText = "No messages found.";

  return (
    <aside
      data-testid="search-panel"
      className={props.fullWidth ? "search-panel search-panel-full" : "search-panel"}
    >
      <div className="search-head">
        <h2 className="search-title">Search</h2>
        <button type="button" aria-label="Close search" onClick={props.onClose} className="search-close">
          <X size={16} />
        </button>
      </div>
      <div className="search-query">
        <TextField
          look="search"
          ref={input}
          aria-label="Search messages"
          placeholder="Search messages"
          autoFocus
          value={query}
          onChange={(event) => {
            setQuery(event.currentTarget.value);
            setCaret(event.currentTarget.selectionStart ?? event.currentTarget.value.length);
          }}
          onSelect={(event) => setCaret(event.currentTarget.selectionStart ?? 0)}
          onKeyDown={onKey}
          className="search-input"
        />
        {suggestions.length > 0 && (
          <div role="listbox" aria-label="Search suggestions" className="search-suggestions">
            {suggestions.map((s) => (
              <button
                key={s.insertion}
                type="button"
                role="option"
                aria-selected={false}
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => accept(s)}
                className="search-suggestion"
              >
                <strong>{s.label}</strong>
                {s.hint && <span className="search-quiet">{s.hint}</span>}
              </button>
            ))}
            {/* The web platform, which this program always is; the phone build has no Tab key. */}
            <div className="search-suggestion-keys">Tab to accept, Enter to search now</div>
          </div>
        )}
        {warnings.map((w, i) => (
          <div key={i} className="search-warning">
            {w.message}
          </div>
        ))}
      </div>
      <div className="search-hits">
        {state.status === "idle" && !query.trim() ? (
          <div className="search-status search-examples">
            <div>Words must all appear. Narrow it down with:</div>
            {examples(props.members).map(([example, hint]) => (
              <div key={example}>
                <code className="search-example">{example}</code> {hint}
              </div>
            ))}
          </div>
        ) : null}
        {statusText && <div className="search-status">{statusText}</div>}
        {state.results.map((result) => (
          <ResultRow key={result.id} result={result} highlight={state.highlight} members={props.members} onOpen={() => props.onOpenResult(result)} />
        ))}
        {state.hasMore && state.nextCursor !== null && (
          <button type="button" onClick={loadMore} disabled={state.loadingMore} className="search-more">
            {state.loadingMore ? "Loading…" : "Load more"}
          </button>
        )}
      </div>
    </aside>
  );
}
