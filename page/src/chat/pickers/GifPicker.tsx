// The GIF picker: trending, search and the saved GIFs, in two columns that load further
// pages near the bottom.
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { Star } from "lucide-react";
import { GIF_SERVICE_URL } from "../../core/outsideServices";
import { openExternalAddress } from "../../core/widgets";
import { useIdentity } from "../../identity";
import type { GifResult } from "../../core/gif";
import { fetchGifPage, gifColumns, gifPanelPosition, GIF_COLUMN_PX, GIF_GAP_PX } from "./gifs";

export const GIF_SEARCH_DELAY_MS = 400;
type Tab = "trending" | "search" | "saved";

export interface GifPickerProps {
  serverUrl: string;
  anchor: { top: number; left: number; width: number };
  onSelect(gif: GifResult): void;
  onClose(): void;
  /** Presses inside this element (the composer holding the opener) do not close the panel. */
  keepOpenWithin?: HTMLElement | null;
}

function GifTile(props: { gif: GifResult; saved: boolean; onPick(): void; onToggleSaved(): void }) {
  const { gif } = props;
  const [hover, setHover] = useState(false);
  const ratio = gif.gifWidth && gif.gifHeight ? `${gif.gifWidth} / ${gif.gifHeight}` : undefined;
  return (
    <div style={{ position: "relative", marginBottom: GIF_GAP_PX }} onMouseEnter={() => setHover(true)} onMouseLeave={() => setHover(false)}>
      <button type="button" onClick={props.onPick} title={gif.altText} style={{ display: "block", padding: 0, border: "none", background: "transparent", cursor: "pointer", width: GIF_COLUMN_PX }}>
        <img src={gif.gifUrl} alt={gif.altText ?? ""} loading="lazy" style={{ display: "block", width: GIF_COLUMN_PX, aspectRatio: ratio, borderRadius: 6, objectFit: "cover" }} />
      </button>
      {hover && (
        <button
          type="button"
          aria-label={props.saved ? "Remove from favourites" : "Add to favourites"}
          title={props.saved ? "Remove from favourites" : "Add to favourites"}
          onClick={props.onToggleSaved}
          style={{ position: "absolute", top: 4, right: 4, width: 26, height: 26, borderRadius: 13, border: "none", background: "rgba(0,0,0,0.6)", color: props.saved ? "#f5d90a" : "#fff", cursor: "pointer", display: "flex", alignItems: "center", justifyContent: "center" }}
        >
          <Star size={14} fill={props.saved ? "currentColor" : "none"} />
        </button>
      )}
    </div>
  );
}

export function GifPicker(props: GifPickerProps) {
  const { serverUrl } = props;
  const { identity, addFavGif, removeFavGif } = useIdentity();
  const [tab, setTab] = useState<Tab>("trending");
  const [text, setText] = useState("");
  const [results, setResults] = useState<GifResult[]>([]);
  const [page, setPage] = useState(0);
  const [hasMore, setHasMore] = useState(false);
  const [loading, setLoading] = useState<"first" | "more" | null>(null);
  const panel = useRef<HTMLDivElement>(null);
  const request = useRef(0);
  const debounce = useRef<ReturnType<typeof setTimeout> | null>(null);
  const close = useRef(props.onClose);
  close.current = props.onClose;
  const keepOpenWithin = useRef(props.keepOpenWithin);
  keepOpenWithin.current = props.keepOpenWithin;

  const load = async (query: string, pageNumber: number) => {
    const ticket = ++request.current;
    setLoading(pageNumber === 1 ? "first" : "more");
    const answer = await fetchGifPage(serverUrl, query, pageNumber);
    if (ticket !== request.current) return;
    setLoading(null);
    if (!answer) return;
    setResults((list) => (pageNumber === 1 ? answer.results : [...list, ...answer.results]));
    setHasMore(answer.hasMore);
    setPage(pageNumber);
  };

  useEffect(() => {
    void load("", 1);
    const onDown = (event: MouseEvent) => {
      if (!(event.target instanceof Node) || panel.current?.contains(event.target)) return;
      if (keepOpenWithin.current?.contains(event.target)) return;
      close.current();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close.current();
    };
    document.addEventListener("mousedown", onDown);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onDown);
      document.removeEventListener("keydown", onKey);
      if (debounce.current) clearTimeout(debounce.current);
      request.current++;
    };
    // Opens once on trending; later loads follow the user's choices.
  }, [serverUrl]);

  const onType = (value: string) => {
    setText(value);
    setTab("search");
    if (debounce.current) clearTimeout(debounce.current);
    debounce.current = setTimeout(() => {
      setResults([]);
      void load(value, 1);
    }, GIF_SEARCH_DELAY_MS);
  };
  const choose = (next: Tab) => {
    if (debounce.current) clearTimeout(debounce.current);
    setTab(next);
    if (next === "trending") void load("", 1);
    if (next === "search") {
      setResults([]);
      setHasMore(false);
      if (text.trim()) void load(text, 1);
      else request.current++;
    }
  };
  const onScroll = (element: HTMLDivElement) => {
    if (tab === "saved" || loading || !hasMore) return;
    if (element.scrollHeight - element.scrollTop - element.clientHeight <= 80) void load(tab === "search" ? text : "", page + 1);
  };

  const saved = identity.favGifs ?? [];
  const shown = tab === "saved" ? saved : results;
  const savedIds = new Set(saved.map((g) => g.id));
  const toggleSaved = (gif: GifResult) => {
    if (savedIds.has(gif.id)) removeFavGif(gif.id);
    else
      addFavGif({ id: gif.id, altText: gif.altText, gifUrl: gif.gifUrl, gifFullUrl: gif.gifFullUrl, gifWidth: gif.gifWidth, gifHeight: gif.gifHeight });
  };
  const pick = (gif: GifResult) => {
    props.onSelect(gif);
    props.onClose();
  };

  let emptyText: string | null = null;
  if (tab !== "saved" && loading === "first") emptyText = "Loading…";
  else if (shown.length === 0) {
    if (tab === "saved") emptyText = "No saved GIFs yet. Star a GIF to save it here.";
    else if (tab === "search" && text.trim()) emptyText = "No results.";
    else emptyText = "No GIFs available.";
  }
  const position = gifPanelPosition(props.anchor, window.innerWidth);
  const tabs: [Tab, string][] = [
    ["trending", "Trending"],
    ["search", "Search"],
    ["saved", "★ Saved"],
  ];

  return createPortal(
    <div
      ref={panel}
      role="dialog"
      aria-label="GIFs"
      data-testid="gif-picker"
      style={{ position: "fixed", top: position.top, left: position.left, width: 340, height: 400, boxSizing: "border-box", zIndex: 3000, display: "flex", flexDirection: "column", background: "var(--color2, #141414)", color: "var(--color, #eee)", border: "1px solid var(--borderColor, #333)", borderRadius: 10, overflow: "hidden" }}
    >
      <input
        aria-label="Search GIFs"
        placeholder="Search KLIPY"
        autoFocus
        value={text}
        onChange={(event) => onType(event.currentTarget.value)}
        style={{ margin: 8, padding: "6px 8px", borderRadius: 6, border: "1px solid var(--borderColor, #333)", background: "var(--color3, #222)", color: "inherit" }}
      />
      <div role="tablist" style={{ display: "flex", gap: 4, padding: "0 8px 6px" }}>
        {tabs.map(([id, label]) => (
          <button key={id} type="button" role="tab" aria-selected={tab === id} onClick={() => choose(id)} style={{ flex: 1, padding: "4px 0", borderRadius: 6, border: "none", background: tab === id ? "var(--color4, #2a2a2a)" : "transparent", color: "inherit", cursor: "pointer", fontWeight: tab === id ? 700 : 500 }}>
            {label}
          </button>
        ))}
      </div>
      <div data-testid="gif-scroller" onScroll={(event) => onScroll(event.currentTarget)} style={{ flex: 1, minHeight: 0, overflowY: "auto", padding: "0 6px" }}>
        {emptyText ? (
          <div style={{ padding: 16, textAlign: "center", fontSize: 13, color: "var(--placeholderColor, #999)" }}>{emptyText}</div>
        ) : (
          <div style={{ display: "flex", gap: GIF_GAP_PX, alignItems: "flex-start" }}>
            {gifColumns(shown).map((column, i) => (
              <div key={i} style={{ width: GIF_COLUMN_PX }}>
                {column.map((gif) => (
                  <GifTile key={gif.id} gif={gif} saved={savedIds.has(gif.id)} onPick={() => pick(gif)} onToggleSaved={() => toggleSaved(gif)} />
                ))}
              </div>
            ))}
          </div>
        )}
        {loading === "more" && <div style={{ padding: 8, textAlign: "center", fontSize: 12, color: "var(--placeholderColor, #999)" }}>Loading more…</div>}
      </div>
      <button
        type="button"
        onClick={() => void openExternalAddress(GIF_SERVICE_URL)}
        style={{ alignSelf: "flex-end", margin: 6, border: "none", background: "transparent", color: "var(--placeholderColor, #999)", fontSize: 11, cursor: "pointer" }}
      >
        Powered by Klipy
      </button>
    </div>,
    document.body,
  );
}
