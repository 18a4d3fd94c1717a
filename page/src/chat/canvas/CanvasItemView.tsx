// One item on the board, drawn in screen space: a note with its text, or a picture.
import type { CSSProperties } from "react";
import { useCanvasPicture } from "./pictureCache";
import { fontSizeOf, HANDLE_PX, noteColor, SELECTION_COLOR, shownPicture, type CanvasItem, type ViewState } from "./canvasRules";
import "./canvas.css";

export interface ItemViewProps {
  serverUrl: string;
  item: CanvasItem;
  view: ViewState;
  selected: boolean;
  showHandle: boolean;
  editing: boolean;
  pixelRatio: number;
  onEditDone: (text: string) => void;
}

function Picture({ serverUrl, path }: { serverUrl: string; path: string | undefined }) {
  const picture = useCanvasPicture(serverUrl, path);
  if (picture.status === "ready") {
    return <img src={picture.url} alt="" draggable={false} className="canvas-picture" />;
  }
  if (picture.status === "failed") {
    return <div className="canvas-picture-missing">Picture unavailable</div>;
  }
  return null;
}

function NoteEditor({ item, onDone }: { item: CanvasItem; onDone: (text: string) => void }) {
  const colors = noteColor(item.color);
  return (
    <textarea
      aria-label="Note text"
      autoFocus
      defaultValue={item.text ?? ""}
      maxLength={1_000}
      onBlur={(event) => onDone(event.currentTarget.value)}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Escape") event.currentTarget.blur();
      }}
      onPointerDown={(event) => event.stopPropagation()}
      className="canvas-note-editor"
      style={{ background: colors.background, color: colors.text }}
    />
  );
}

export function CanvasItemView({ serverUrl, item, view, selected, showHandle, editing, pixelRatio, onEditDone }: ItemViewProps) {
  const isNote = item.kind === "text";
  const colors = noteColor(item.color);
  // Placed, sized and scaled by the board's view.
  const style: CSSProperties = {
    left: item.x * view.scale + view.panX,
    top: item.y * view.scale + view.panY,
    width: item.w * view.scale,
    height: item.h * view.scale,
    borderRadius: (isNote ? 6 : 2) * view.scale,
    outline: selected ? `2px solid ${SELECTION_COLOR}` : "none",
    transform: item.rotation ? `rotate(${item.rotation}deg)` : undefined,
    background: isNote ? colors.background : "#111",
    color: colors.text,
    fontSize: fontSizeOf(item) * view.scale,
  };
  return (
    <div data-item-id={item.id} data-kind={item.kind} data-testid="canvas-item" className="canvas-item" style={style}>
      {isNote ? (
        editing ? (
          <NoteEditor item={item} onDone={onEditDone} />
        ) : (
          <div className="canvas-note-text" style={{ padding: 12 * view.scale }}>{item.text}</div>
        )
      ) : (
        <Picture serverUrl={serverUrl} path={shownPicture(item, view.scale, pixelRatio)} />
      )}
      {showHandle && (
        <div
          data-handle="resize"
          aria-hidden="true"
          className="canvas-resize-handle"
          style={{ width: HANDLE_PX, height: HANDLE_PX, background: SELECTION_COLOR }}
        />
      )}
    </div>
  );
}
