// A canvas channel: its header, the editors' toolbar, the zoom controls, the board, and the
// loading, error and empty overlays. Live messages and reconnects keep the board current.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { Images } from "lucide-react";
import { useServerSocket, useSocketReconnect } from "../../core/realtime";
import { CanvasBoard } from "./CanvasBoard";
import {
  addNote,
  addPictures,
  applyCanvasMessage,
  changeItem,
  closeCanvas,
  openCanvas,
  reloadCanvasSilently,
  removeCanvasItem,
  retryCanvas,
  useCanvasStore,
} from "./canvasStore";
import {
  fitView,
  fontSizeOf,
  NOTE_COLORS,
  NOTE_SIZE,
  PICTURE_TYPES,
  scalePercent,
  stepFont,
  toBoard,
  zoomAround,
  type ViewState,
} from "./canvasRules";
import "../../core/widgets/looks.css";
import "./canvas.css";

const EDITOR_HINT = "Scroll to zoom · drag to move · double-click to add a note · paste or drop pictures";
const VIEWER_HINT = "View only · scroll to zoom · drag to move";

function Overlay({ children }: { children: ReactNode }) {
  return (
    <div data-testid="canvas-overlay" className="canvas-overlay">
      {children}
    </div>
  );
}

export function CanvasView({ serverUrl, channelId, channelName }: { serverUrl: string; channelId: string; channelName: string }) {
  const { items, canEdit, status } = useCanvasStore();
  const [view, setView] = useState<ViewState>({ panX: 0, panY: 0, scale: 1 });
  const [size, setSize] = useState<{ width: number; height: number } | null>(null);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [editingId, setEditingId] = useState<string | null>(null);
  const fitted = useRef(false);
  const chooser = useRef<HTMLInputElement>(null);

  useEffect(() => {
    fitted.current = false;
    setSelectedId(null);
    setEditingId(null);
    void openCanvas(serverUrl, channelId);
    return () => closeCanvas();
  }, [serverUrl, channelId]);

  useServerSocket(serverUrl, applyCanvasMessage);
  useSocketReconnect(serverUrl, () => void reloadCanvasSilently());

  const measured = size !== null && size.width > 0 && size.height > 0;
  useEffect(() => {
    if (fitted.current || status !== "ready" || !measured) return;
    fitted.current = true;
    setView(fitView(items, size));
  }, [status, measured, items, size]);

  // An item that disappears is deselected.
  useEffect(() => {
    if (selectedId !== null && !items.some((i) => i.id === selectedId)) setSelectedId(null);
    if (editingId !== null && !items.some((i) => i.id === editingId)) setEditingId(null);
  }, [items, selectedId, editingId]);

  const centrePx = () => ({ x: (size?.width ?? 0) / 2, y: (size?.height ?? 0) / 2 });
  const zoom = (key: "in" | "out" | "fit") => {
    if (key === "fit") return setView(fitView(items, size));
    const c = centrePx();
    setView((v) => zoomAround(v, key === "in" ? 1.25 : 0.8, c.x, c.y));
  };
  const boardCentre = () => {
    const c = centrePx();
    return toBoard(view, c.x, c.y);
  };

  const newNote = async () => {
    const c = boardCentre();
    const id = await addNote({ x: c.x - NOTE_SIZE.width / 2, y: c.y - NOTE_SIZE.height / 2 });
    if (id === null) return;
    setSelectedId(id);
    setEditingId(id);
  };

  const selected = items.find((i) => i.id === selectedId) ?? null;
  const note = selected?.kind === "text" ? selected : null;

  return (
    <div data-testid="canvas-view" className="view-column">
      <div className="toolbar">
        <Images size={16} aria-hidden="true" />
        <span className="toolbar-title">{channelName}</span>
        <span className="caption">{canEdit ? EDITOR_HINT : VIEWER_HINT}</span>
        <div className="toolbar-end canvas-tools">
          {canEdit && (
            <>
              <button type="button" className="canvas-button" onClick={() => void newNote()}>
                Note
              </button>
              <button type="button" className="canvas-button" onClick={() => chooser.current?.click()}>
                Picture
              </button>
              <input
                ref={chooser}
                type="file"
                accept={PICTURE_TYPES.join(",")}
                multiple
                hidden
                data-testid="canvas-file-chooser"
                onChange={(event) => {
                  const files = [...(event.currentTarget.files ?? [])];
                  event.currentTarget.value = "";
                  void addPictures(files, boardCentre());
                }}
              />
              {note &&
                NOTE_COLORS.map((color) => (
                  <button
                    key={color.name}
                    type="button"
                    aria-label={`Colour ${color.name}`}
                    aria-pressed={(note.color ?? "yellow") === color.name}
                    onClick={() => void changeItem(note.id, { color: color.name }, { color: color.name })}
                    className="canvas-colour"
                    style={{ background: color.background }}
                  />
                ))}
              {note && (
                <>
                  <button type="button" aria-label="Smaller text" className="canvas-button" onClick={() => changeFont(note.id, fontSizeOf(note), -1)}>
                    A−
                  </button>
                  <button type="button" aria-label="Larger text" className="canvas-button" onClick={() => changeFont(note.id, fontSizeOf(note), 1)}>
                    A+
                  </button>
                </>
              )}
              {selected && (
                <button
                  type="button"
                  className="canvas-button"
                  onClick={() => {
                    setSelectedId(null);
                    void removeCanvasItem(selected.id);
                  }}
                >
                  Delete item
                </button>
              )}
            </>
          )}
          <button type="button" aria-label="Zoom out" className="canvas-button" onClick={() => zoom("out")}>
            −
          </button>
          <span data-testid="canvas-scale" className="canvas-scale">
            {scalePercent(view.scale)}
          </span>
          <button type="button" aria-label="Zoom in" className="canvas-button" onClick={() => zoom("in")}>
            +
          </button>
          <button type="button" className="canvas-button" onClick={() => zoom("fit")}>
            Fit to content
          </button>
        </div>
      </div>
      <div className="canvas-stage">
        <CanvasBoard
          serverUrl={serverUrl}
          channelName={channelName}
          items={items}
          canEdit={canEdit}
          view={view}
          onView={setView}
          onSize={setSize}
          selectedId={selectedId}
          onSelect={setSelectedId}
          editingId={editingId}
          onEdit={setEditingId}
          onZoomKey={zoom}
        />
        {status === "loading" && <Overlay>Loading the canvas…</Overlay>}
        {status === "error" && (
          <Overlay>
            <span>The canvas could not be loaded.</span>
            <button type="button" className="canvas-button canvas-overlay-button" onClick={() => void retryCanvas()}>
              Try again
            </button>
          </Overlay>
        )}
        {status === "ready" && items.length === 0 && (
          <Overlay>
            {canEdit ? "Nothing is pinned yet. Double-click to add a note, or paste or drop a picture." : "Nothing is pinned here yet."}
          </Overlay>
        )}
      </div>
    </div>
  );
}

function changeFont(itemId: string, current: number, steps: number) {
  const fontSize = stepFont(current, steps);
  if (fontSize !== current) void changeItem(itemId, { fontSize }, { fontSize });
}
