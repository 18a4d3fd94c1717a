// The picture viewer: zoom, pan, save, and pinning a server picture to a canvas channel.
import { Minus, Plus, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { fetchServerUpload, isServerUpload, proxiedPicture } from "../../core/media/serverMedia";
import { LayerNode, useLayerNode } from "../../core/widgets";
import { DialogLayer, panelProps } from "../../core/widgets/DialogLayer";
import "./messages.css";

export const MIN_ZOOM = 0.25;
export const MAX_ZOOM = 8;
export const ZOOM_STEP = 0.25;
export const NOTICE_MS = 2_800;
const SAVE_EXTENSIONS = /\.(png|jpe?g|gif|webp|avif|bmp)$/i;
const TYPE_EXTENSIONS: Record<string, string> = {
  "image/png": "png",
  "image/jpeg": "jpg",
  "image/gif": "gif",
  "image/webp": "webp",
  "image/avif": "avif",
  "image/bmp": "bmp",
};

export const clampZoom = (zoom: number) => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));

/** Ctrl with the wheel multiplies by (1 − 0.0012 × delta). */
export const wheelZoom = (zoom: number, deltaY: number) => clampZoom(zoom * (1 - 0.0012 * deltaY));

const isDirect = (address: string) => /^(blob:|data:)/i.test(address) || /\.gif(\?|#|$)/i.test(address);

export function shownAddress(serverUrl: string, address: string): string {
  return isDirect(address) ? address : proxiedPicture(serverUrl, address);
}

const two = (n: number) => String(n).padStart(2, "0");

/** The saved file's name: the address's own file name when it is a picture, else a dated one. */
export function saveFileName(address: string, mimeType: string, now: Date = new Date()): string {
  let last = "";
  try {
    const path = new URL(address).pathname;
    last = decodeURIComponent(path.slice(path.lastIndexOf("/") + 1));
  } catch {
    last = "";
  }
  if (SAVE_EXTENSIONS.test(last)) return last.replace(/[^A-Za-z0-9_.-]/g, "_").slice(-80);
  const stamp = `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}`;
  return `lumetta-image-${stamp}.${TYPE_EXTENSIONS[mimeType] ?? "png"}`;
}

/** A picture stored on the server: "/uploads/media/" and one file name right after the server address. */
export function serverPicturePath(serverUrl: string, address: string): string | null {
  if (!isServerUpload(address, serverUrl)) return null;
  const base = serverUrl.replace(/\/+$/, "");
  const rest = address.slice(base.length);
  return /^\/uploads\/media\/[^/?#]+$/.test(rest) ? rest : null;
}

async function pictureBlob(serverUrl: string, address: string): Promise<Blob> {
  if (/^(blob:|data:)/i.test(address)) return (await fetch(address)).blob();
  if (isServerUpload(address, serverUrl)) return fetchServerUpload(serverUrl, address);
  const response = await fetch(proxiedPicture(serverUrl, address));
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  return response.blob();
}

export interface CanvasChoice {
  id: string;
  name: string;
}

export interface ImageViewerProps {
  serverUrl: string;
  /** The picture's own address (for saving and pinning). */
  address: string;
  /** What to show when already in memory (a fetched upload). */
  displayUrl?: string;
  onClose: () => void;
  /** The server's canvas channels, for "Add to canvas". */
  canvases?: readonly CanvasChoice[];
  /** Pins the picture; answers null, or the refusal text. */
  pinToCanvas?: (canvas: CanvasChoice, path: string, size: { width: number; height: number }) => Promise<string | null>;
}

export function ImageViewer({ serverUrl, address, displayUrl, onClose, canvases = [], pinToCanvas }: ImageViewerProps) {
  const [zoom, setZoom] = useState(1);
  const [pan, setPan] = useState({ x: 0, y: 0 });
  const [notice, setNotice] = useState<string | null>(null);
  const drag = useRef<{ x: number; y: number; panX: number; panY: number; moved: boolean } | null>(null);
  const picture = useRef<HTMLImageElement>(null);
  const source = displayUrl ?? shownAddress(serverUrl, address);
  const pinPath = serverPicturePath(serverUrl, address);

  useEffect(() => {
    if (zoom <= 1) setPan({ x: 0, y: 0 });
  }, [zoom]);
  useEffect(() => {
    if (!notice) return;
    const timer = setTimeout(() => setNotice(null), NOTICE_MS);
    return () => clearTimeout(timer);
  }, [notice]);

  const save = async () => {
    try {
      const blob = await pictureBlob(serverUrl, address);
      const link = document.createElement("a");
      const url = URL.createObjectURL(blob);
      link.href = url;
      link.download = saveFileName(address, blob.type);
      link.click();
      setTimeout(() => URL.revokeObjectURL(url), 0);
      setNotice("Picture saved.");
    } catch {
      setNotice("The picture could not be saved.");
    }
  };

  const pin = async (canvas: CanvasChoice) => {
    if (!pinToCanvas || !pinPath) return;
    const element = picture.current;
    const size = element && element.naturalWidth > 0 ? { width: element.naturalWidth, height: element.naturalHeight } : { width: 300, height: 200 };
    const refusal = await pinToCanvas(canvas, pinPath, size);
    setNotice(refusal ?? `Added to ${canvas.name}.`);
  };

  return (
    <DialogLayer onDismiss={onClose} escapeCloses zIndex={105003} className="image-viewer-layer" backdropClassName="image-viewer-backdrop">
      <div
        {...panelProps}
        role="dialog"
        aria-modal="true"
        aria-label="Picture"
        className="image-viewer"
        onClick={(event) => event.target === event.currentTarget && onClose()}
        onWheel={(event) => {
          if (!event.ctrlKey) return;
          event.preventDefault();
          setZoom((z) => wheelZoom(z, event.deltaY));
        }}
      >
        <img
          ref={picture}
          src={source}
          alt=""
          draggable={false}
          referrerPolicy="no-referrer"
          onPointerDown={(event) => {
            drag.current = { x: event.clientX, y: event.clientY, panX: pan.x, panY: pan.y, moved: false };
          }}
          onPointerMove={(event) => {
            const start = drag.current;
            if (!start || zoom <= 1) return;
            start.moved = true;
            setPan({ x: start.panX + event.clientX - start.x, y: start.panY + event.clientY - start.y });
          }}
          onPointerUp={() => {
            const start = drag.current;
            drag.current = null;
            if (start && !start.moved && zoom === 1) onClose();
          }}
          className={zoom > 1 ? "image-viewer-picture image-viewer-zoomed" : "image-viewer-picture"}
          // Pan and zoom follow the pointer and the wheel.
          style={{ transform: `translate(${pan.x}px, ${pan.y}px) scale(${zoom})` }}
        />
        <div className="image-viewer-controls">
          <button type="button" aria-label="Zoom out" onClick={() => setZoom((z) => clampZoom(z - ZOOM_STEP))}>
            <Minus size={14} />
          </button>
          <button type="button" className="zoom-value" onClick={() => setZoom(1)}>
            {`${Math.round(zoom * 100)}%`}
          </button>
          <button type="button" aria-label="Zoom in" onClick={() => setZoom((z) => clampZoom(z + ZOOM_STEP))}>
            <Plus size={14} />
          </button>
          <span className="image-viewer-hint">Ctrl + scroll to zoom</span>
          <button type="button" onClick={() => void save()}>
            Save image
          </button>
          {pinPath && pinToCanvas && canvases.length > 0 && (
            <AddToCanvas canvases={canvases} onPick={(canvas) => void pin(canvas)} />
          )}
          {notice && <span className="viewer-notice">{notice}</span>}
        </div>
        <button type="button" aria-label="Close" onClick={onClose} className="image-viewer-close">
          <X size={18} />
        </button>
      </div>
    </DialogLayer>
  );
}

// Inside the viewer's layer, so its menu is a layer over the viewer: Escape closes the menu first.
function AddToCanvas({ canvases, onPick }: { canvases: readonly CanvasChoice[]; onPick(canvas: CanvasChoice): void }) {
  const [open, setOpen] = useState(false);
  const layer = useLayerNode(open, () => setOpen(false));
  return (
    <span className="image-viewer-canvases">
      <button type="button" onClick={() => setOpen(!open)}>
        Add to canvas
      </button>
      {open && (
        <LayerNode id={layer}>
          <div role="menu" className="image-viewer-menu">
            {canvases.map((canvas) => (
              <button
                key={canvas.id}
                type="button"
                role="menuitem"
                className="image-viewer-menu-item"
                onClick={() => {
                  setOpen(false);
                  onPick(canvas);
                }}
              >
                {canvas.name}
              </button>
            ))}
          </div>
        </LayerNode>
      )}
    </span>
  );
}
