// A sheet from the bottom of the window, with its title when it has one; dragging the handle
// down far enough, or clicking beside it, dismisses it.
import { useRef, useState, type PointerEvent, type ReactNode } from "react";
import { DialogLayer, panelProps } from "./DialogLayer";
import "./widgets.css";

export const DISMISS_DRAG_PX = 120;

export interface SheetProps {
  open: boolean;
  // Shown as the sheet's heading and read out as its name.
  title?: string;
  // The name read out when the sheet shows no heading of its own.
  label?: string;
  onDismiss(): void;
  dragDisabled?: boolean;
  children: ReactNode;
}

export function Sheet(props: SheetProps) {
  const [offset, setOffset] = useState(0);
  const dragStart = useRef<number | null>(null);
  if (!props.open) return null;

  const end = (event: PointerEvent<HTMLDivElement>) => {
    if (dragStart.current === null) return;
    const moved = event.clientY - dragStart.current;
    dragStart.current = null;
    setOffset(0);
    if (moved >= DISMISS_DRAG_PX) props.onDismiss();
  };

  return (
    <DialogLayer onDismiss={props.onDismiss} zIndex={105001} className="sheet-layer" backdropClassName="sheet-backdrop" backdropTestId="sheet-backdrop">
      <div
        {...panelProps}
        role="dialog"
        aria-modal="true"
        aria-label={props.label ?? props.title}
        className="sheet"
        // Only while the handle is dragged does the sheet follow the pointer.
        style={offset > 0 ? { transform: `translateY(${offset}px)` } : undefined}
      >
        <div
          data-testid="sheet-handle"
          className={props.dragDisabled ? "sheet-handle" : "sheet-handle sheet-handle-draggable"}
          onPointerDown={(event) => {
            if (props.dragDisabled) return;
            dragStart.current = event.clientY;
            event.currentTarget.setPointerCapture?.(event.pointerId);
          }}
          onPointerMove={(event) => {
            if (dragStart.current !== null) setOffset(Math.max(0, event.clientY - dragStart.current));
          }}
          onPointerUp={end}
          onPointerCancel={() => {
            dragStart.current = null;
            setOffset(0);
          }}
        >
          <span className="sheet-grip" />
        </div>
        {props.title !== undefined && <h2 className="sheet-title">{props.title}</h2>}
        {props.children}
      </div>
    </DialogLayer>
  );
}
