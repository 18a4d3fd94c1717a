// The GIF picker: trending, search and the saved GIFs, in two columns that load further
// pages near the bottom.
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { Star } from "lucide-react";
import { GIF_SERVICE_URL } from "../../core/outsideServices";
import { openExternalAddress, TextField } from "../../core/widgets";
import { useIdentity } from "../../identity";
import type { GifResult } from "../../core/gif";
import { fetchGifPage, gifColumns, gifPanelPosition } from "./gifs";
import "./pickers.css";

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
    <div className="gif-tile" onMouseEnter={() => setHover(true)} onMouseLeave={() => setHover(false)}>
      <button type="button" onClick={props.onPick} title={gif.altText} className="gif-tile-button">
        <img src={gif.gifUrl} alt={gif.altText ?? ""} loading="lazy" className="gif-tile-image" style={ratio ? { aspectRatio: ratio } : undefined} />
      </button>
      {hover && (
        <button
          type="button"
          aria-label={props.saved ? "Remove from favourites" : "Add to favourites"}
          title={props.saved ? "Remove from favourites" : "Add to favourites"}
          onClick={props.onToggleSaved}
          className={props.saved ? "gif-save gif-saved" : "gif-save"}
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
      className="gif-picker"
      style={{ top: position.top, left: position.left }}
    >
      <TextField
        look="search"
        aria-label="Search GIFs"
        placeholder="Search KLIPY"
        autoFocus
        value={text}
        onChange={(event) => onType(event.currentTarget.value)}
        className="picker-search"
      />
      <div role="tablist" className="gif-tabs">
        {tabs.map(([id, label]) => (
          <button key={id} type="button" role="tab" aria-selected={tab === id} onClick={() => choose(id)} className="gif-tab">
            {label}
          </button>
        ))}
      </div>
      <div data-testid="gif-scroller" onScroll={(event) => onScroll(event.currentTarget)} className="gif-scroller">
        {emptyText ? (
          <div className="picker-empty">{emptyText}</div>
        ) : (
          <div className="gif-columns">
            {gifColumns(shown).map((column, i) => (
              <div key={i} className="gif-column">
                {column.map((gif) => (
                  <GifTile key={gif.id} gif={gif} saved={savedIds.has(gif.id)} onPick={() => pick(gif)} onToggleSaved={() => toggleSaved(gif)} />
                ))}
              </div>
            ))}
          </div>
        )}
        {loading === "more" && <div className="gif-more">Loading more…</div>}
      </div>
      <button
        type="button"
        onClick={() => void openExternalAddress(GIF_SERVICE_URL)}
        className="gif-credit"
      >
        Powered by Klipy
      </button>
    </div>,
    document.body,
  );
}
