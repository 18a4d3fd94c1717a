// The call's cameras beside the watch-together video: docked in a row under it, or floated
// into a corner of the video by dragging (all floated in fullscreen).
import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type CSSProperties, type RefObject } from "react";
import { voiceCall } from "../call/callSession";
import { useVoiceRoomState } from "../call/voiceStores";
import { BOTTOM_BAND, cornerAt, DRAG_THRESHOLD, type Corner } from "./speakerTile";
import { dockButtonLabel, dockTitle, FLOAT_TILE, floatingFit, floatTitle, readWatchCameras, ROW_TILE, rowSlots, WATCH_CAMERAS_KEY } from "./watchCameras";
import "./voice.css";

type Placement = { corner: Corner; floated: string[] };
const FLOAT_MARGIN = 12;
const listeners = new Set<() => void>();
let placement: Placement | null = null;

function readPlacement(): Placement {
  try {
    return (placement ??= readWatchCameras(window.localStorage.getItem(WATCH_CAMERAS_KEY)));
  } catch {
    return (placement ??= readWatchCameras(null));
  }
}

function setPlacement(next: Placement): void {
  placement = readWatchCameras(JSON.stringify(next));
  try {
    window.localStorage.setItem(WATCH_CAMERAS_KEY, JSON.stringify(placement));
  } catch {
    // The placement holds for this page even when it cannot be stored.
  }
  for (const listener of [...listeners]) listener();
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};

export function reloadWatchCamerasForTests(): void {
  placement = null;
}

function useCameras(): { name: string; stream: MediaStream; mine: boolean }[] {
  const remote = useVoiceRoomState((s) => s.remoteCameras);
  const local = useVoiceRoomState((s) => s.localCameraStream);
  const me = voiceCall().identity();
  return [
    ...(local && me ? [{ name: me, stream: local, mine: true }] : []),
    ...[...remote].filter(([name]) => name !== me).map(([name, stream]) => ({ name, stream, mine: false })),
  ];
}

function Tile(props: { name: string; stream: MediaStream; mine: boolean; size: { width: number; height: number }; title: string; onDrop(x: number, y: number): void; onDock?: () => void }) {
  const video = useRef<HTMLVideoElement>(null);
  const start = useRef<{ x: number; y: number; moved: boolean } | null>(null);
  useLayoutEffect(() => {
    if (video.current) video.current.srcObject = props.stream;
  }, [props.stream]);
  return (
    <div
      data-testid="watch-camera"
      title={props.title}
      className="watch-camera"
      style={{ width: props.size.width, height: props.size.height }}
      onPointerDown={(e) => {
        start.current = { x: e.clientX, y: e.clientY, moved: false };
        e.currentTarget.setPointerCapture?.(e.pointerId);
      }}
      onPointerMove={(e) => {
        const at = start.current;
        if (at && !at.moved && Math.hypot(e.clientX - at.x, e.clientY - at.y) > DRAG_THRESHOLD) at.moved = true;
      }}
      onPointerUp={(e) => {
        const at = start.current;
        start.current = null;
        if (at?.moved) props.onDrop(e.clientX, e.clientY);
      }}
    >
      <video ref={video} autoPlay muted playsInline className={props.mine ? "voice-cover voice-mirrored" : "voice-cover"} />
      <span className="watch-camera-name">{props.name}</span>
      {props.onDock && (
        <button
          type="button"
          aria-label={dockButtonLabel(props.name)}
          title={dockButtonLabel(props.name)}
          onPointerDown={(e) => e.stopPropagation()}
          onClick={props.onDock}
          className="watch-camera-dock"
        >
          ↓
        </button>
      )}
    </div>
  );
}

export interface WatchCameraTilesProps {
  /** The video area the tiles float over. */
  stage: RefObject<HTMLElement | null>;
  fullscreen: boolean;
  /** The row under the video, or the column floated over it. */
  part: "row" | "float";
}

export function WatchCameraTiles(props: WatchCameraTilesProps) {
  const place = useSyncExternalStore(subscribe, readPlacement);
  const cameras = useCameras();
  const row = useRef<HTMLDivElement>(null);
  const [rowWidth, setRowWidth] = useState(0);
  const [stageHeight, setStageHeight] = useState(0);
  // After the commit: the stage is the parent, whose ref is not yet set in a layout effect here.
  useEffect(() => {
    const element = props.part === "row" ? row.current : props.stage.current;
    if (!element) return;
    const measure = () => (props.part === "row" ? setRowWidth(element.clientWidth) : setStageHeight(element.clientHeight));
    measure();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(element);
    return () => observer?.disconnect();
  });
  if (cameras.length === 0) return null;
  const floatedNow = (name: string) => props.fullscreen || place.floated.includes(name);

  // Where on the video a drop lands, or null off it.
  const onStage = (x: number, y: number) => {
    const box = props.stage.current?.getBoundingClientRect();
    if (!box || x < box.left || x > box.right || y < box.top || y > box.bottom) return null;
    return { x: x - box.left, y: y - box.top, width: box.width, height: box.height };
  };
  const dock = (name: string) => setPlacement({ ...place, floated: place.floated.filter((n) => n !== name) });

  if (props.part === "row") {
    const docked = cameras.filter((c) => !floatedNow(c.name));
    const { shown, more } = rowSlots(rowWidth, docked.length);
    return (
      <div ref={row} data-testid="watch-camera-row" className="watch-camera-row" style={{ minHeight: docked.length ? ROW_TILE.height : 0 }}>
        {docked.slice(0, shown).map((c) => (
          <Tile
            key={c.name}
            {...c}
            size={ROW_TILE}
            title={floatTitle(c.name)}
            onDrop={(x, y) => {
              if (onStage(x, y)) setPlacement({ ...place, floated: [...place.floated.filter((n) => n !== c.name), c.name] });
            }}
          />
        ))}
        {more > 0 && (
          <div className="watch-camera-slot" style={{ width: ROW_TILE.width, height: ROW_TILE.height }}>{`+${more}`}</div>
        )}
      </div>
    );
  }

  const floated = cameras.filter((c) => floatedNow(c.name));
  // The column sits in the corner the user dragged it to.
  const column: CSSProperties = {
    [place.corner[0] === "t" ? "top" : "bottom"]: FLOAT_MARGIN,
    [place.corner[1] === "l" ? "left" : "right"]: FLOAT_MARGIN,
  };
  return (
    <div data-testid="watch-camera-float" className="watch-camera-float" style={column}>
      {floated.slice(0, floatingFit(stageHeight)).map((c) => (
        <Tile
          key={c.name}
          {...c}
          size={FLOAT_TILE}
          title={dockTitle(c.name)}
          onDock={props.fullscreen ? undefined : () => dock(c.name)}
          onDrop={(x, y) => {
            const at = onStage(x, y);
            if (!at) return;
            if (at.y > at.height - BOTTOM_BAND) dock(c.name);
            else setPlacement({ ...place, corner: cornerAt(at.x, at.y, at.width, at.height) });
          }}
        />
      ))}
    </div>
  );
}
