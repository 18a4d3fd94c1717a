// The mention and emoji suggestion lists above the text field.
import { useEffect, useRef, type ReactNode } from "react";
import "./composer.css";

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
      className="completion-list"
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
          className="completion-option"
        >
          {render(item)}
        </div>
      ))}
    </div>
  );
}
