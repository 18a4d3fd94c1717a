// The 3:1 frame in which a chosen banner picture is dragged, pinched or moved with the arrow
// keys, and zoomed with − and +.
import { useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import {
  ARROW_STEP_PX,
  BANNER_ASPECT,
  DEFAULT_FRAMING,
  MAX_ZOOM,
  MIN_ZOOM,
  ZOOM_IN,
  ZOOM_OUT,
  clampFraming,
  cropOf,
  moveFraming,
  pictureLayout,
  zoomFraming,
  type Crop,
  type Size,
} from "./bannerFrame";
import { Button } from "../../core/widgets";
import "./settings.css";

export const FRAME_WIDTH = 480;

const ARROWS: Record<string, [number, number]> = {
  ArrowLeft: [-ARROW_STEP_PX, 0],
  ArrowRight: [ARROW_STEP_PX, 0],
  ArrowUp: [0, -ARROW_STEP_PX],
  ArrowDown: [0, ARROW_STEP_PX],
};

export function BannerFramer(props: { source: string; picture: Size; busy: boolean; onCancel(): void; onUse(crop: Crop): void }) {
  const { picture } = props;
  const [framing, setFraming] = useState(() => clampFraming(picture, DEFAULT_FRAMING));
  const pointers = useRef(new Map<number, { x: number; y: number }>());
  const pinch = useRef<number | null>(null);
  const layout = pictureLayout(picture, framing, FRAME_WIDTH);

  const distance = () => {
    const [a, b] = [...pointers.current.values()];
    return a && b ? Math.hypot(a.x - b.x, a.y - b.y) : null;
  };
  const onDown = (event: PointerEvent<HTMLDivElement>) => {
    event.currentTarget.setPointerCapture?.(event.pointerId);
    pointers.current.set(event.pointerId, { x: event.clientX, y: event.clientY });
    pinch.current = distance();
  };
  const onMove = (event: PointerEvent<HTMLDivElement>) => {
    const last = pointers.current.get(event.pointerId);
    if (!last) return;
    pointers.current.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (pointers.current.size >= 2) {
      const now = distance();
      if (now && pinch.current) setFraming((f) => zoomFraming(picture, f, now / pinch.current!));
      pinch.current = now;
      return;
    }
    setFraming((f) => moveFraming(picture, f, event.clientX - last.x, event.clientY - last.y, FRAME_WIDTH));
  };
  const onUp = (event: PointerEvent<HTMLDivElement>) => {
    pointers.current.delete(event.pointerId);
    pinch.current = distance();
  };
  const onKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = ARROWS[event.key];
    if (!step) return;
    event.preventDefault();
    setFraming((f) => moveFraming(picture, f, step[0], step[1], FRAME_WIDTH));
  };

  return (
    <div className="settings-stack">
      <div className="settings-hint">Drag the picture to frame it.</div>
      <div
        role="img"
        tabIndex={0}
        aria-label="Banner framing. Drag, or use the arrow keys, to move the picture."
        data-testid="banner-frame"
        onPointerDown={onDown}
        onPointerMove={onMove}
        onPointerUp={onUp}
        onPointerCancel={onUp}
        onKeyDown={onKey}
        className="banner-frame"
        style={{ width: FRAME_WIDTH, height: FRAME_WIDTH / BANNER_ASPECT }}
      >
        <img
          src={props.source}
          alt=""
          draggable={false}
          className="banner-frame-picture"
          style={{ left: layout.left, top: layout.top, width: layout.width, height: layout.height }}
        />
      </div>
      <div className="settings-row">
        <Button bold tone="neutral" disabled={framing.zoom <= MIN_ZOOM} onClick={() => setFraming((f) => zoomFraming(picture, f, ZOOM_OUT))}>
          −
        </Button>
        <Button bold tone="neutral" disabled={framing.zoom >= MAX_ZOOM} onClick={() => setFraming((f) => zoomFraming(picture, f, ZOOM_IN))}>
          +
        </Button>
        <span className="settings-spacer" />
        <Button bold tone="neutral" onClick={props.onCancel}>Cancel</Button>
        <Button bold tone="primary" disabled={props.busy} onClick={() => props.onUse(cropOf(picture, framing))}>
          {props.busy ? "Uploading…" : "Use this"}
        </Button>
      </div>
    </div>
  );
}
