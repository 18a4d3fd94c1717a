// One item on the board, drawn in screen space: a note with its text, or a picture.
import type { CSSProperties } from "react";
import { useCanvasPicture } from "./pictureCache";
import { fontSizeOf, HANDLE_PX, noteColor, SELECTION_COLOR, shownPicture, type CanvasItem, type ViewState } from "./canvasRules";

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
    return <img src={picture.url} alt="" draggable={false} style={{ width: "100%", height: "100%", objectFit: "cover", display: "block" }} />;
  }
  if (picture.status === "failed") {
    return <div style={{ display: "flex", alignItems: "center", justifyContent: "center", height: "100%", fontSize: 12, color: "#9ca3af" }}>Picture unavailable</div>;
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
      style={{
        width: "100%",
        height: "100%",
        boxSizing: "border-box",
        resize: "none",
        border: "none",
        outline: "none",
        background: colors.background,
        color: colors.text,
        padding: 12,
        font: "inherit",
        lineHeight: 1.25,
        fontSize: "inherit",
      }}
    />
  );
}

export function CanvasItemView({ serverUrl, item, view, selected, showHandle, editing, pixelRatio, onEditDone }: ItemViewProps) {
  const isNote = item.kind === "text";
  const colors = noteColor(item.color);
  const style: CSSProperties = {
    position: "absolute",
    left: item.x * view.scale + view.panX,
    top: item.y * view.scale + view.panY,
    width: item.w * view.scale,
    height: item.h * view.scale,
    borderRadius: (isNote ? 6 : 2) * view.scale,
    boxShadow: "0 2px 8px rgba(0,0,0,0.35)",
    outline: selected ? `2px solid ${SELECTION_COLOR}` : "none",
    transform: item.rotation ? `rotate(${item.rotation}deg)` : undefined,
    overflow: "hidden",
    background: isNote ? colors.background : "#111",
    color: colors.text,
    fontSize: fontSizeOf(item) * view.scale,
    lineHeight: 1.25,
    boxSizing: "border-box",
    userSelect: "none",
  };
  return (
    <div data-item-id={item.id} data-kind={item.kind} data-testid="canvas-item" style={style}>
      {isNote ? (
        editing ? (
          <NoteEditor item={item} onDone={onEditDone} />
        ) : (
          <div style={{ padding: 12 * view.scale, whiteSpace: "pre-wrap", overflowWrap: "anywhere", height: "100%", boxSizing: "border-box" }}>{item.text}</div>
        )
      ) : (
        <Picture serverUrl={serverUrl} path={shownPicture(item, view.scale, pixelRatio)} />
      )}
      {showHandle && (
        <div
          data-handle="resize"
          aria-hidden="true"
          style={{
            position: "absolute",
            right: 0,
            bottom: 0,
            width: HANDLE_PX,
            height: HANDLE_PX,
            background: SELECTION_COLOR,
            cursor: "nwse-resize",
          }}
        />
      )}
    </div>
  );
}
