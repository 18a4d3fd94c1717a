// The board's rules: items and their limits, live updates, the view's fit and zoom, resizing,
// and where new pictures go. Pure functions over plain records, so the view stays thin.

export type CanvasItemKind = "text" | "image";

export interface CanvasItem {
  id: string;
  kind: CanvasItemKind;
  x: number;
  y: number;
  w: number;
  h: number;
  z: number;
  text?: string;
  color?: string;
  fontSize?: number;
  rotation?: number;
  imageUrl?: string;
  thumbUrl?: string;
  updatedAt: number;
}

export interface ViewState {
  panX: number;
  panY: number;
  scale: number;
}

export interface Size {
  width: number;
  height: number;
}

export interface NoteColor {
  name: string;
  background: string;
  text: string;
}

export const NOTE_COLORS: readonly NoteColor[] = [
  { name: "yellow", background: "#fde68a", text: "#1f2937" },
  { name: "pink", background: "#fbcfe8", text: "#1f2937" },
  { name: "blue", background: "#bfdbfe", text: "#1f2937" },
  { name: "green", background: "#bbf7d0", text: "#1f2937" },
  { name: "purple", background: "#ddd6fe", text: "#1f2937" },
  { name: "white", background: "#f9fafb", text: "#111827" },
  { name: "dark", background: "#1f2937", text: "#f3f4f6" },
];
export const SELECTION_COLOR = "#3b82f6";

export const MAX_ITEMS = 500;
export const MAX_COORD = 100_000;
export const MIN_SIDE = 24;
export const MAX_SIDE = 4_000;
export const MIN_FONT = 10;
export const MAX_FONT = 120;
export const FONT_STEP = 4;
export const DEFAULT_FONT = 24;
export const MAX_NOTE_TEXT = 1_000;
export const NOTE_SIZE: Size = { width: 220, height: 140 };
export const PICTURE_LONG_SIDE = 360;
export const UNKNOWN_PICTURE: Size = { width: 300, height: 200 };
export const MAX_PICTURE_BYTES = 20_971_520;
export const PICTURE_TYPES: readonly string[] = ["image/jpeg", "image/png", "image/webp", "image/gif"];
export const MIN_SCALE = 0.05;
export const MAX_SCALE = 8;
export const FIT_MARGIN = 96;
export const GRID_SPACING = 40;
export const MIN_GRID_PX = 10;
export const MOVE_THRESHOLD_PX = 3;
export const BATCH_SHIFT = 28;
export const PIN_GAP = 40;
export const FULL_PICTURE_PX = 380;
export const HANDLE_PX = 14;

export const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));
export const clampScale = (scale: number) => clamp(scale, MIN_SCALE, MAX_SCALE);
export const clampSide = (side: number) => clamp(side, MIN_SIDE, MAX_SIDE);
export const clampCoord = (value: number) => clamp(value, -MAX_COORD, MAX_COORD);
export const roundTenth = (value: number) => Math.round(value * 10) / 10;

/** A colour outside the list draws as yellow. */
export const noteColor = (name: string | undefined): NoteColor => NOTE_COLORS.find((c) => c.name === name) ?? NOTE_COLORS[0]!;
export const fontSizeOf = (item: Pick<CanvasItem, "fontSize">) => item.fontSize ?? DEFAULT_FONT;
export const stepFont = (size: number, steps: number) => clamp(size + steps * FONT_STEP, MIN_FONT, MAX_FONT);

const finite = (value: unknown, fallback: number) => (typeof value === "number" && Number.isFinite(value) ? value : fallback);
const text = (value: unknown) => (typeof value === "string" ? value : undefined);

/** An item as the server sent it, or null when it lacks an id or a kind. */
export function toCanvasItem(value: unknown): CanvasItem | null {
  if (typeof value !== "object" || value === null) return null;
  const source = value as Record<string, unknown>;
  const id = source.id;
  if ((typeof id !== "string" && typeof id !== "number") || String(id) === "") return null;
  if (source.kind !== "text" && source.kind !== "image") return null;
  return {
    id: String(id),
    kind: source.kind,
    x: finite(source.x, 0),
    y: finite(source.y, 0),
    w: finite(source.w, NOTE_SIZE.width),
    h: finite(source.h, NOTE_SIZE.height),
    z: finite(source.z, 0),
    text: text(source.text),
    color: text(source.color),
    fontSize: typeof source.fontSize === "number" && Number.isFinite(source.fontSize) ? source.fontSize : undefined,
    rotation: typeof source.rotation === "number" && Number.isFinite(source.rotation) ? source.rotation : undefined,
    imageUrl: text(source.imageUrl),
    thumbUrl: text(source.thumbUrl),
    updatedAt: finite(source.updatedAt, 0),
  };
}

/** A live or answered item: replaces the one with its id unless it is older; added when new. */
export function applyItemUpdate(items: readonly CanvasItem[], incoming: CanvasItem): CanvasItem[] {
  const index = items.findIndex((item) => item.id === incoming.id);
  if (index < 0) return [...items, incoming];
  if (incoming.updatedAt < items[index]!.updatedAt) return items as CanvasItem[];
  const next = [...items];
  next[index] = incoming;
  return next;
}

export const removeItem = (items: readonly CanvasItem[], id: string) => items.filter((item) => item.id !== id);

export function patchItem(items: readonly CanvasItem[], id: string, fields: Partial<CanvasItem>): CanvasItem[] {
  return items.map((item) => (item.id === id ? { ...item, ...fields } : item));
}

/** Back to front: by `z`, equal `z` by `updatedAt`. */
export const drawOrder = (items: readonly CanvasItem[]) =>
  [...items].sort((a, b) => a.z - b.z || a.updatedAt - b.updatedAt);

/** The `z` the item takes when brought forward, or null when it already is the single top one. */
export function frontZ(items: readonly CanvasItem[], id: string): number | null {
  if (items.length === 0) return null;
  const top = Math.max(...items.map((item) => item.z));
  const atTop = items.filter((item) => item.z === top);
  if (atTop.length === 1 && atTop[0]!.id === id) return null;
  return top + 1;
}

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export function boundingBox(items: readonly CanvasItem[]): Box | null {
  if (items.length === 0) return null;
  return {
    left: Math.min(...items.map((i) => i.x)),
    top: Math.min(...items.map((i) => i.y)),
    right: Math.max(...items.map((i) => i.x + i.w)),
    bottom: Math.max(...items.map((i) => i.y + i.h)),
  };
}

export function fitView(items: readonly CanvasItem[], view: Size | null): ViewState {
  if (!view || view.width <= 0 || view.height <= 0 || items.length === 0) {
    return { panX: (view?.width ?? 0) / 2, panY: (view?.height ?? 0) / 2, scale: 1 };
  }
  const box = boundingBox(items)!;
  const boxWidth = Math.max(1, box.right - box.left);
  const boxHeight = Math.max(1, box.bottom - box.top);
  const scale = clampScale(Math.min((view.width - FIT_MARGIN) / boxWidth, (view.height - FIT_MARGIN) / boxHeight, 1));
  return {
    scale,
    panX: view.width / 2 - (box.left + boxWidth / 2) * scale,
    panY: view.height / 2 - (box.top + boxHeight / 2) * scale,
  };
}

export const toScreen = (view: ViewState, x: number, y: number) => ({ x: x * view.scale + view.panX, y: y * view.scale + view.panY });
export const toBoard = (view: ViewState, x: number, y: number) => ({ x: (x - view.panX) / view.scale, y: (y - view.panY) / view.scale });

/** Zooms by `factor` keeping the board point under the screen point (x, y) in place. */
export function zoomAround(view: ViewState, factor: number, x: number, y: number): ViewState {
  const scale = clampScale(view.scale * factor);
  const board = toBoard(view, x, y);
  return { scale, panX: x - board.x * scale, panY: y - board.y * scale };
}

export const scalePercent = (scale: number) => `${Math.round(scale * 100)}%`;

export interface WheelInput {
  deltaX: number;
  deltaY: number;
  deltaMode: number;
  ctrlKey: boolean;
}

const WHEEL_LINE_PX = 16;
const WHEEL_PAGE_PX = 400;
const WHEEL_LIMIT = 240;
const WHEEL_RATE = 0.0018;

/** What a wheel turn does: a pan by the movement, or a zoom factor around the pointer. */
export function wheelAction(input: WheelInput): { pan: { dx: number; dy: number } } | { zoom: number } {
  const unit = input.deltaMode === 1 ? WHEEL_LINE_PX : input.deltaMode === 2 ? WHEEL_PAGE_PX : 1;
  if (!input.ctrlKey && Math.abs(input.deltaX) > Math.abs(input.deltaY)) {
    return { pan: { dx: -input.deltaX * unit, dy: -input.deltaY * unit } };
  }
  const d = clamp(input.deltaY * unit, -WHEEL_LIMIT, WHEEL_LIMIT);
  return { zoom: Math.exp(-WHEEL_RATE * d) };
}

export const gridSpacing = (scale: number): number | null => {
  const spacing = GRID_SPACING * scale;
  return spacing < MIN_GRID_PX ? null : spacing;
};

/** The size after dragging the resize handle by (dx, dy) board units. */
export function resizeItem(item: Pick<CanvasItem, "kind" | "w" | "h">, dx: number, dy: number): Size {
  if (item.kind === "text") return { width: clampSide(item.w + dx), height: clampSide(item.h + dy) };
  const r = item.w / item.h;
  const wanted = Math.abs(dx) >= Math.abs(dy * r) ? item.w + dx : (item.h + dy) * r;
  const width = clamp(wanted, Math.max(MIN_SIDE, MIN_SIDE * r), Math.min(MAX_SIDE, MAX_SIDE * r));
  return { width, height: width / r };
}

/** A picture's board size: its longer side at most 360 (never enlarged), each side then kept within limits. */
export function pictureSize(natural: Size | null): Size {
  const size = natural && natural.width > 0 && natural.height > 0 ? natural : UNKNOWN_PICTURE;
  const factor = Math.min(1, PICTURE_LONG_SIDE / Math.max(size.width, size.height));
  return { width: clampSide(size.width * factor), height: clampSide(size.height * factor) };
}

/** The top-left corner of the n-th of several pictures centred on a point, each shifted 28 more. */
export function batchCorner(center: { x: number; y: number }, size: Size, n: number) {
  return { x: center.x - size.width / 2 + BATCH_SHIFT * n, y: center.y - size.height / 2 + BATCH_SHIFT * n };
}

/** Where a picture pinned from elsewhere goes: right of everything, else below, else around the origin. */
export function pinCorner(items: readonly CanvasItem[], size: Size) {
  const box = boundingBox(items);
  if (!box) return { x: -size.width / 2, y: -size.height / 2 };
  const right = box.right + PIN_GAP;
  if (right + size.width <= MAX_COORD) return { x: right, y: box.top };
  return { x: box.left, y: box.bottom + PIN_GAP };
}

/** The corner of a note double-clicked at a board point: centred on it. */
export const noteCornerAt = (point: { x: number; y: number }) => ({ x: point.x - NOTE_SIZE.width / 2, y: point.y - NOTE_SIZE.height / 2 });

export const PICTURE_TYPE_REFUSED = "Only JPEG, PNG, WebP and GIF pictures can be pinned.";
export const PICTURE_TOO_LARGE = "That picture is over 20 MB.";
export const CANVAS_FULL = "This canvas is full.";

/** Why a file cannot be pinned before anything is read, or null. */
export function pictureRefusal(file: { type: string; size: number }, itemCount: number): string | null {
  if (!PICTURE_TYPES.includes(file.type)) return PICTURE_TYPE_REFUSED;
  if (file.size > MAX_PICTURE_BYTES) return PICTURE_TOO_LARGE;
  if (itemCount >= MAX_ITEMS) return CANVAS_FULL;
  return null;
}

const MEDIA_PATH = /^\/uploads\/media\/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}(_thumb)?\.[A-Za-z0-9]+$/;

/** Only the server's own media paths are fetched; anything else shows nothing. */
export const isCanvasMediaPath = (path: string | undefined): path is string => typeof path === "string" && MEDIA_PATH.test(path);

/** Which picture to draw: the full one once the item is larger on screen than 380 device pixels. */
export function shownPicture(item: Pick<CanvasItem, "w" | "imageUrl" | "thumbUrl">, scale: number, pixelRatio: number) {
  return item.w * scale * pixelRatio > FULL_PICTURE_PX ? item.imageUrl : (item.thumbUrl ?? item.imageUrl);
}

/** What leaving a note's editor does. */
export function noteCommit(before: string, after: string): "delete" | { text: string } | null {
  if (after.trim() === "" && before === "") return "delete";
  if (after !== before) return { text: after };
  return null;
}
