// The mention and emoji suggestion lists above the text field.
import { useEffect, useRef, type ReactNode } from "react";

export interface CompletionListProps<T extends { key: string }> {
  label: string;
  items: readonly T[];
  selected: number;
  onPick(index: number): void;
  render(item: T): ReactNode;
}

export function CompletionList<T extends { key: string }>({ label, items, selected, onPick, render }: CompletionListProps<T>) {
  const listRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const option = listRef.current?.querySelector<HTMLElement>(`[data-index="${selected}"]`);
    option?.scrollIntoView?.({ block: "nearest" });
  }, [selected]);

  return (
    <div
      ref={listRef}
      role="listbox"
      aria-label={label}
      style={{
        position: "absolute",
        left: 0,
        right: 0,
        bottom: "100%",
        marginBottom: 6,
        maxHeight: 240,
        overflowY: "auto",
        background: "var(--color2, #2b2d31)",
        borderRadius: 8,
        boxShadow: "0 4px 16px rgba(0,0,0,0.35)",
        padding: 4,
        zIndex: 10,
      }}
    >
      {items.map((item, index) => (
        <div
          key={item.key}
          role="option"
          data-index={index}
          aria-selected={index === selected}
          // Keeps the focus in the text field while a candidate is pressed.
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => onPick(index)}
          style={{
            display: "flex",
            alignItems: "center",
            gap: 8,
            padding: "6px 8px",
            borderRadius: 6,
            cursor: "pointer",
            background: index === selected ? "var(--color3, #404249)" : "transparent",
          }}
        >
          {render(item)}
        </div>
      ))}
    </div>
  );
}
