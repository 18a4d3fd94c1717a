// The emoji grid: a search input, the category bar, and the cells of every category (or of
// the search) drawn only near the view.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import type { CustomEmoji } from "../../core/store/appStore";
import { emojiCategories, popularCategory } from "./emojiSet";
import { customCell, searchCells, standardCell, type EmojiCell } from "./emojiSearch";
import { activeSection, columnsFor, layoutRows, rowsNearView, type GridSection } from "./gridLayout";
import "./pickers.css";
import { TextField } from "../../core/widgets";

export interface EmojiGridProps {
  onPick(token: string, keepOpen: boolean): void;
  customEmojis?: readonly CustomEmoji[];
  serverUrl?: string;
  autoFocus?: boolean;
  onEscape?(): void;
}

interface CategoryButton {
  id: string;
  label: string;
  icon: string;
}

export function EmojiGrid(props: EmojiGridProps) {
  const [query, setQuery] = useState("");
  const [scrollTop, setScrollTop] = useState(0);
  const [size, setSize] = useState({ width: 332, height: 300 });
  const scroller = useRef<HTMLDivElement>(null);
  const pendingScroll = useRef<string | null>(null);
  const trimmed = query.trim();
  const custom = props.customEmojis;
  const serverUrl = props.serverUrl ?? "";

  useEffect(() => {
    const element = scroller.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setSize({ width: element.clientWidth || 332, height: element.clientHeight || 300 }));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const categories: CategoryButton[] = useMemo(() => {
    const list = [popularCategory(), ...emojiCategories()].map(({ id, label, icon }) => ({ id, label, icon }));
    if (custom && custom.length > 0) list.splice(1, 0, { id: "server", label: "Server", icon: "✨" });
    return list;
  }, [custom]);

  const sections: GridSection<EmojiCell>[] = useMemo(() => {
    if (trimmed) return [{ id: "search", label: null, cells: searchCells(trimmed, custom ?? [], serverUrl) }];
    const list: GridSection<EmojiCell>[] = [popularCategory(), ...emojiCategories()].map((c) => ({
      id: c.id,
      label: c.label,
      cells: c.entries.map(standardCell),
    }));
    if (custom && custom.length > 0) list.splice(1, 0, { id: "server", label: "Server", cells: custom.map((e) => customCell(e, serverUrl)) });
    return list;
  }, [trimmed, custom, serverUrl]);

  const layout = useMemo(() => layoutRows(sections, columnsFor(size.width)), [sections, size.width]);
  const visible = rowsNearView(layout.rows, scrollTop, size.height);
  const active = trimmed ? null : activeSection(layout.sectionTops, scrollTop);
  const firstResult = trimmed ? sections[0]?.cells[0] : undefined;

  useEffect(() => {
    // A new query starts at the top; a category chosen while searching scrolls once cleared.
    const target = pendingScroll.current;
    pendingScroll.current = null;
    const top = target ? (layout.sectionTops[target] ?? 0) : 0;
    if (scroller.current) scroller.current.scrollTop = top;
    setScrollTop(top);
    // Only a change of query moves the view.
  }, [trimmed]);

  const goTo = (id: string) => {
    if (trimmed) {
      pendingScroll.current = id;
      setQuery("");
      return;
    }
    const top = layout.sectionTops[id] ?? 0;
    if (scroller.current) scroller.current.scrollTop = top;
    setScrollTop(top);
  };

  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      if (query) setQuery("");
      else props.onEscape?.();
    } else if (event.key === "Enter" && trimmed && firstResult) {
      event.preventDefault();
      props.onPick(firstResult.token, event.shiftKey);
    }
  };
  const pick = (cell: EmojiCell, event: MouseEvent) => props.onPick(cell.token, event.shiftKey);

  return (
    <div className="emoji-grid">
      <TextField
        look="search"
        aria-label="Search emoji"
        placeholder="Search emoji…"
        autoFocus={props.autoFocus}
        value={query}
        onChange={(event) => setQuery(event.currentTarget.value)}
        onKeyDown={onKey}
        className="picker-search"
      />
      <div role="toolbar" aria-label="Emoji categories" className="emoji-grid-categories">
        {categories.map((c) => (
          <button key={c.id} type="button" className="lm-emoji-cat" title={c.label} aria-label={c.label} data-active={active === c.id} onClick={() => goTo(c.id)}>
            {c.icon}
          </button>
        ))}
      </div>
      <div
        ref={scroller}
        data-testid="emoji-scroller"
        onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
        className="emoji-grid-scroller"
      >
        {trimmed && sections[0]!.cells.length === 0 ? (
          <div className="picker-empty">No emoji found</div>
        ) : (
          <div className="emoji-grid-rows" style={{ height: layout.height }}>
            {visible.map((row) =>
              row.kind === "header" ? (
                <div key={`h:${row.sectionId}`} className="emoji-grid-header" style={{ top: row.top }}>
                  {row.label}
                </div>
              ) : (
                <div key={`r:${row.sectionId}:${row.top}`} className="emoji-grid-row" style={{ top: row.top }}>
                  {row.cells.map((cell) => (
                    <button key={cell.key} type="button" className="lm-emoji-cell" title={cell.name} aria-label={cell.name} onClick={(event) => pick(cell, event)}>
                      {cell.imageUrl ? <img src={cell.imageUrl} alt={cell.name} width={28} height={28} className="emoji-image" /> : cell.emoji}
                    </button>
                  ))}
                </div>
              ),
            )}
          </div>
        )}
      </div>
    </div>
  );
}
