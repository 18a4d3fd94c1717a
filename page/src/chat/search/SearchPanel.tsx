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
      style={{ display: "flex", flexDirection: "column", gap: 2, width: "100%", textAlign: "left", padding: "8px 10px", border: "none", borderRadius: 6, background: "var(--color3, #1e1e1e)", color: "inherit", cursor: "pointer" }}
    >
      <span style={{ fontSize: 11, color: "var(--placeholderColor, #999)" }}>
        #{result.channelName} · <strong style={{ color: "var(--color12, #eee)" }}>{result.senderName || "Someone"}</strong> {timeText(result.timestamp)}
      </span>
      <span style={{ fontSize: 13, whiteSpace: "pre-wrap", overflow: "hidden", display: "-webkit-box", WebkitLineClamp: 4, WebkitBoxOrient: "vertical" }}>
        {highlightParts(body, props.highlight).map((part, i) =>
          part.mark ? (
            <mark key={i} style={{ fontWeight: 700, background: "#f5d90a", color: "#111" }}>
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
      style={{
        width: props.fullWidth ? "100%" : 340,
        flexShrink: 0,
        display: "flex",
        flexDirection: "column",
        minHeight: 0,
        borderLeft: props.fullWidth ? "none" : "1px solid var(--borderColor, #2e2e2e)",
        background: "var(--color2, #141414)",
      }}
    >
      <div style={{ display: "flex", alignItems: "center", justifyContent: "space-between", padding: "10px 12px" }}>
        <h2 style={{ margin: 0, fontSize: 15 }}>Search</h2>
        <button type="button" aria-label="Close search" onClick={props.onClose} style={{ border: "none", background: "transparent", color: "inherit", cursor: "pointer", display: "flex" }}>
          <X size={16} />
        </button>
      </div>
      <div style={{ padding: "0 12px 8px", position: "relative" }}>
        <input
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
          style={{ width: "100%", boxSizing: "border-box", padding: "8px 10px", borderRadius: 6, border: "1px solid var(--borderColor, #333)", background: "var(--color3, #222)", color: "inherit" }}
        />
        {suggestions.length > 0 && (
          <div role="listbox" aria-label="Search suggestions" style={{ marginTop: 4, display: "flex", flexDirection: "column", borderRadius: 6, border: "1px solid var(--borderColor, #333)", overflow: "hidden" }}>
            {suggestions.map((s) => (
              <button
                key={s.insertion}
                type="button"
                role="option"
                aria-selected={false}
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => accept(s)}
                style={{ display: "flex", gap: 8, padding: "6px 10px", border: "none", background: "var(--color3, #1e1e1e)", color: "inherit", textAlign: "left", cursor: "pointer" }}
              >
                <strong>{s.label}</strong>
                {s.hint && <span style={{ color: "var(--placeholderColor, #999)" }}>{s.hint}</span>}
              </button>
            ))}
            {/* The web platform, which this program always is; the phone build has no Tab key. */}
            <div style={{ padding: "4px 10px", fontSize: 11, color: "var(--placeholderColor, #999)" }}>Tab to accept, Enter to search now</div>
          </div>
        )}
        {warnings.map((w, i) => (
          <div key={i} style={{ marginTop: 4, fontSize: 12, color: "var(--orange10, #f76b15)" }}>
            {w.message}
          </div>
        ))}
      </div>
      <div style={{ flex: 1, minHeight: 0, overflowY: "auto", padding: "0 12px 12px", display: "flex", flexDirection: "column", gap: 6 }}>
        {state.status === "idle" && !query.trim() ? (
          <div style={{ fontSize: 13, color: "var(--placeholderColor, #999)", display: "flex", flexDirection: "column", gap: 6 }}>
            <div>Words must all appear. Narrow it down with:</div>
            {examples(props.members).map(([example, hint]) => (
              <div key={example}>
                <code style={{ color: "var(--color12, #eee)" }}>{example}</code> {hint}
              </div>
            ))}
          </div>
        ) : null}
        {statusText && <div style={{ fontSize: 13, color: "var(--placeholderColor, #999)" }}>{statusText}</div>}
        {state.results.map((result) => (
          <ResultRow key={result.id} result={result} highlight={state.highlight} members={props.members} onOpen={() => props.onOpenResult(result)} />
        ))}
        {state.hasMore && state.nextCursor !== null && (
          <button type="button" onClick={loadMore} disabled={state.loadingMore} style={{ padding: 8, borderRadius: 6, border: "none", background: "var(--color4, #2a2a2a)", color: "inherit", cursor: "pointer" }}>
            {state.loadingMore ? "Loading…" : "Load more"}
          </button>
        )}
      </div>
    </aside>
  );
}
