// The board surface: panning, zooming, moving and resizing items, double-click notes, keys,
// and pictures pasted or dropped onto it. The view state belongs to the caller.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { CanvasItemView } from "./CanvasItemView";
import { addNote, addPictures, bringToFront, changeItem, removeCanvasItem } from "./canvasStore";
import {
  clampCoord,
  drawOrder,
  gridSpacing,
  MOVE_THRESHOLD_PX,
  noteCommit,
  noteCornerAt,
  resizeItem,
  roundTenth,
  toBoard,
  wheelAction,
  zoomAround,
  type CanvasItem,
  type ViewState,
} from "./canvasRules";
import "./canvas.css";

export interface BoardProps {
  serverUrl: string;
  channelName: string;
  items: readonly CanvasItem[];
  canEdit: boolean;
  view: ViewState;
  onView: (view: ViewState) => void;
  onSize: (size: { width: number; height: number }) => void;
  selectedId: string | null;
  onSelect: (id: string | null) => void;
  editingId: string | null;
  onEdit: (id: string | null) => void;
  onZoomKey: (key: "in" | "out" | "fit") => void;
}

interface Drag {
  mode: "pan" | "move" | "resize";
  pointerId: number;
  startX: number;
  startY: number;
  panX: number;
  panY: number;
  item: CanvasItem | null;
  moved: boolean;
}

const isTextField = (target: EventTarget | null) =>
  target instanceof HTMLElement && (target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.isContentEditable);

export function CanvasBoard(props: BoardProps) {
  const { items, view, canEdit, selectedId, editingId } = props;
  const surface = useRef<HTMLDivElement>(null);
  const drag = useRef<Drag | null>(null);
  const [preview, setPreview] = useState<{ id: string; x: number; y: number; w: number; h: number } | null>(null);
  const latest = useRef(props);
  latest.current = props;

  // Size of the view, measured now and on every resize.
  useEffect(() => {
    const element = surface.current;
    if (!element) return;
    const report = () => latest.current.onSize({ width: element.clientWidth, height: element.clientHeight });
    report();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(report);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  // The wheel needs a listener that may prevent the page's own scrolling.
  useEffect(() => {
    const element = surface.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const current = latest.current.view;
      const action = wheelAction(event);
      if ("pan" in action) {
        latest.current.onView({ ...current, panX: current.panX + action.pan.dx, panY: current.panY + action.pan.dy });
      } else {
        const rect = element.getBoundingClientRect();
        latest.current.onView(zoomAround(current, action.zoom, event.clientX - rect.left, event.clientY - rect.top));
      }
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, []);

  // A pasted picture goes to the view centre, unless the paste is meant for a text field.
  useEffect(() => {
    const onPaste = (event: ClipboardEvent) => {
      if (!latest.current.canEdit || isTextField(event.target) || isTextField(document.activeElement)) return;
      const files = [...(event.clipboardData?.files ?? [])];
      if (files.length === 0) return;
      event.preventDefault();
      void addPictures(files, centre());
    };
    window.addEventListener("paste", onPaste);
    return () => window.removeEventListener("paste", onPaste);
  }, []);

  const localPoint = (clientX: number, clientY: number) => {
    const rect = surface.current?.getBoundingClientRect();
    return { x: clientX - (rect?.left ?? 0), y: clientY - (rect?.top ?? 0) };
  };
  const centre = () => {
    const element = surface.current;
    const current = latest.current.view;
    return toBoard(current, (element?.clientWidth ?? 0) / 2, (element?.clientHeight ?? 0) / 2);
  };

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (editingId !== null) return;
    const target = event.target as HTMLElement;
    const itemElement = target.closest<HTMLElement>("[data-item-id]");
    const item = itemElement ? (items.find((i) => i.id === itemElement.dataset.itemId) ?? null) : null;
    surface.current?.focus();
    const base = { pointerId: event.pointerId, startX: event.clientX, startY: event.clientY, panX: view.panX, panY: view.panY, moved: false };
    if (event.button === 1) {
      drag.current = { ...base, mode: "pan", item: null };
    } else if (event.button !== 0) {
      return;
    } else if (!item) {
      props.onSelect(null);
      drag.current = { ...base, mode: "pan", item: null };
    } else {
      props.onSelect(item.id);
      if (!canEdit) return;
      const onHandle = target.closest("[data-handle]") !== null && item.id === selectedId;
      drag.current = { ...base, mode: onHandle ? "resize" : "move", item };
      if (!onHandle) bringToFront(item.id);
    }
    try {
      event.currentTarget.setPointerCapture(event.pointerId);
    } catch {
      // Capture is a convenience; moves still arrive over the board.
    }
  };

  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    const dxPx = event.clientX - current.startX;
    const dyPx = event.clientY - current.startY;
    if (!current.moved && Math.hypot(dxPx, dyPx) < MOVE_THRESHOLD_PX) return;
    current.moved = true;
    if (current.mode === "pan") {
      props.onView({ ...view, panX: current.panX + dxPx, panY: current.panY + dyPx });
      return;
    }
    const item = current.item!;
    const dx = dxPx / view.scale;
    const dy = dyPx / view.scale;
    if (current.mode === "move") setPreview({ id: item.id, x: item.x + dx, y: item.y + dy, w: item.w, h: item.h });
    else {
      const size = resizeItem(item, dx, dy);
      setPreview({ id: item.id, x: item.x, y: item.y, w: size.width, h: size.height });
    }
  };

  const endDrag = (event: ReactPointerEvent<HTMLDivElement>, cancelled: boolean) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    drag.current = null;
    const shown = preview;
    setPreview(null);
    if (cancelled || !current.moved || !current.item || !shown) return;
    if (current.mode === "move") {
      const x = roundTenth(clampCoord(shown.x));
      const y = roundTenth(clampCoord(shown.y));
      void changeItem(current.item.id, { x, y }, { x, y });
    } else if (current.mode === "resize") {
      const w = roundTenth(shown.w);
      const h = roundTenth(shown.h);
      void changeItem(current.item.id, { w, h }, { w, h });
    }
  };

  const onDoubleClick = (event: React.MouseEvent<HTMLDivElement>) => {
    if (!canEdit || editingId !== null) return;
    const itemElement = (event.target as HTMLElement).closest<HTMLElement>("[data-item-id]");
    if (itemElement) {
      const item = items.find((i) => i.id === itemElement.dataset.itemId);
      if (item?.kind === "text") props.onEdit(item.id);
      return;
    }
    const point = localPoint(event.clientX, event.clientY);
    void addNote(noteCornerAt(toBoard(view, point.x, point.y))).then((id) => {
      if (id === null) return;
      latest.current.onSelect(id);
      latest.current.onEdit(id);
    });
  };

  const onKeyDown = (event: React.KeyboardEvent<HTMLDivElement>) => {
    if (editingId !== null || isTextField(event.target)) return;
    const selected = items.find((i) => i.id === selectedId) ?? null;
    if ((event.key === "Delete" || event.key === "Backspace") && selected && canEdit) {
      event.preventDefault();
      props.onSelect(null);
      void removeCanvasItem(selected.id);
    } else if (event.key === "Escape") props.onSelect(null);
    else if (event.key === "Enter" && selected?.kind === "text" && canEdit) {
      event.preventDefault();
      props.onEdit(selected.id);
    } else if (event.key === "-") props.onZoomKey("out");
    else if (event.key === "+" || event.key === "=") props.onZoomKey("in");
    else if (event.key === "0") props.onZoomKey("fit");
  };

  const finishEdit = (item: CanvasItem, text: string) => {
    props.onEdit(null);
    const outcome = noteCommit(item.text ?? "", text);
    if (outcome === "delete") {
      props.onSelect(null);
      void removeCanvasItem(item.id);
    } else if (outcome) void changeItem(item.id, { text: outcome.text }, { text: outcome.text });
  };

  const spacing = gridSpacing(view.scale);
  const ratio = typeof window !== "undefined" ? window.devicePixelRatio || 1 : 1;
  return (
    <div
      ref={surface}
      role="application"
      aria-label={`Canvas ${props.channelName}`}
      tabIndex={0}
      data-testid="canvas-board"
      className="canvas-board"
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={(event) => endDrag(event, false)}
      onPointerCancel={(event) => endDrag(event, true)}
      onDoubleClick={onDoubleClick}
      onKeyDown={onKeyDown}
      onDragOver={(event) => {
        if (canEdit) event.preventDefault();
      }}
      onDrop={(event) => {
        if (!canEdit) return;
        event.preventDefault();
        event.stopPropagation();
        const point = localPoint(event.clientX, event.clientY);
        void addPictures([...event.dataTransfer.files], toBoard(view, point.x, point.y));
      }}
      // The dotted grid moves and scales with the board.
      style={{
        backgroundImage: spacing ? "radial-gradient(circle, rgba(255,255,255,0.16) 1px, transparent 1.5px)" : undefined,
        backgroundSize: spacing ? `${spacing}px ${spacing}px` : undefined,
        backgroundPosition: spacing ? `${view.panX}px ${view.panY}px` : undefined,
      }}
    >
      {drawOrder(items).map((item) => {
        const shown = preview && preview.id === item.id ? { ...item, ...preview } : item;
        return (
          <CanvasItemView
            key={item.id}
            serverUrl={props.serverUrl}
            item={shown}
            view={view}
            selected={item.id === selectedId}
            showHandle={canEdit && item.id === selectedId}
            editing={item.id === editingId}
            pixelRatio={ratio}
            onEditDone={(text) => finishEdit(item, text)}
          />
        );
      })}
    </div>
  );
}
