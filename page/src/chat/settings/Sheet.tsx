// A sheet from the bottom of the window with its title; dragging the handle down far enough,
// or clicking beside it, dismisses it.
import { useRef, useState, type PointerEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";

export const DISMISS_DRAG_PX = 120;

export function Sheet(props: { open: boolean; title: string; onDismiss(): void; dragDisabled?: boolean; children: ReactNode }) {
  const [offset, setOffset] = useState(0);
  const dragStart = useRef<number | null>(null);
  if (!props.open || typeof document === "undefined") return null;

  const end = (event: PointerEvent<HTMLDivElement>) => {
    if (dragStart.current === null) return;
    const moved = event.clientY - dragStart.current;
    dragStart.current = null;
    setOffset(0);
    if (moved >= DISMISS_DRAG_PX) props.onDismiss();
  };

  return createPortal(
    <div style={{ position: "fixed", inset: 0, zIndex: 105001 }}>
      <div data-testid="sheet-backdrop" onClick={props.onDismiss} style={{ position: "absolute", inset: 0, background: "rgba(0,0,0,0.55)" }} />
      <div
        role="dialog"
        aria-modal="true"
        aria-label={props.title}
        style={{
          position: "absolute",
          left: 0,
          right: 0,
          top: 24,
          bottom: 0,
          margin: "0 auto",
          maxWidth: 640,
          display: "flex",
          flexDirection: "column",
          gap: 12,
          padding: "8px 20px 20px",
          boxSizing: "border-box",
          overflowY: "auto",
          background: "var(--background, #1a1a1a)",
          color: "var(--color, #eee)",
          borderTopLeftRadius: 16,
          borderTopRightRadius: 16,
          boxShadow: "0 -8px 32px rgba(0,0,0,0.4)",
          transform: `translateY(${offset}px)`,
        }}
      >
        <div
          data-testid="sheet-handle"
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
          style={{ display: "flex", justifyContent: "center", padding: "6px 0", cursor: props.dragDisabled ? "default" : "grab", touchAction: "none" }}
        >
          <span style={{ width: 40, height: 4, borderRadius: 2, background: "var(--color7, #555)" }} />
        </div>
        <h2 style={{ margin: 0, fontSize: 18 }}>{props.title}</h2>
        {props.children}
      </div>
    </div>,
    document.body,
  );
}
