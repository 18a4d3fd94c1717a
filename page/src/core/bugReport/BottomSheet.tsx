// A full-height sheet from the bottom of the window; dragging its handle down far enough,
// or clicking beside it, dismisses it.
import { useRef, useState, type PointerEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";

export const DISMISS_DRAG_PX = 120;

export function BottomSheet(props: { open: boolean; onDismiss: () => void; children: ReactNode }) {
  const [offset, setOffset] = useState(0);
  const dragStart = useRef<number | null>(null);
  if (!props.open || typeof document === "undefined") return null;

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    dragStart.current = event.clientY;
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (dragStart.current !== null) setOffset(Math.max(0, event.clientY - dragStart.current));
  };
  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    if (dragStart.current === null) return;
    const moved = event.clientY - dragStart.current;
    dragStart.current = null;
    setOffset(0);
    if (moved >= DISMISS_DRAG_PX) props.onDismiss();
  };

  return createPortal(
    <div style={{ position: "fixed", inset: 0, zIndex: 105001 }}>
      <div
        data-testid="sheet-backdrop"
        onClick={props.onDismiss}
        style={{ position: "absolute", inset: 0, background: "rgba(0,0,0,0.55)" }}
      />
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Report a Bug"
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
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerUp}
          onPointerCancel={() => {
            dragStart.current = null;
            setOffset(0);
          }}
          style={{ alignSelf: "stretch", display: "flex", justifyContent: "center", padding: "6px 0", cursor: "grab", touchAction: "none" }}
        >
          <span style={{ width: 40, height: 4, borderRadius: 2, background: "var(--color7, #555)" }} />
        </div>
        {props.children}
      </div>
    </div>,
    document.body,
  );
}
