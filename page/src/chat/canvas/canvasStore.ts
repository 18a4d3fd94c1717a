// The open canvas: its items, whether this member may edit, and the load status; and the
// operations on it. Live messages and local optimistic changes meet in the one item list.
import { create } from "zustand";
import { showToast } from "../../core/widgets";
import { canvasApi, failureText, type ItemChange } from "./canvasApi";
import {
  applyItemUpdate,
  batchCorner,
  CANVAS_FULL,
  clampCoord,
  frontZ,
  MAX_ITEMS,
  NOTE_SIZE,
  patchItem,
  pictureRefusal,
  pictureSize,
  removeItem,
  toCanvasItem,
  type CanvasItem,
  type Size,
} from "./canvasRules";

export type CanvasStatus = "loading" | "ready" | "error";

interface CanvasState {
  serverUrl: string | null;
  channelId: string | null;
  items: CanvasItem[];
  canEdit: boolean;
  status: CanvasStatus;
  /** Raised on every open, so answers for an earlier canvas are dropped. */
  generation: number;
}

export const useCanvasStore = create<CanvasState>()(() => ({
  serverUrl: null,
  channelId: null,
  items: [],
  canEdit: false,
  status: "loading",
  generation: 0,
}));

export const CHANGE_FAILED = "The canvas could not be changed.";
export const CANVAS_UNREACHABLE = "The canvas could not be reached.";
export const UPLOAD_FAILED = "The picture could not be uploaded.";
export const PIN_FAILED = "The picture could not be pinned.";
export const UNREADABLE_PICTURE = "That file is not a picture this browser can read.";
export const OPEN_FAILED = "That canvas could not be opened.";
export const VIEW_ONLY = "You can only view that canvas.";
export const PIN_TARGET_FULL = "That canvas is full.";

const get = () => useCanvasStore.getState();
const set = (fields: Partial<CanvasState>) => useCanvasStore.setState(fields);

function current() {
  const { serverUrl, channelId, generation } = get();
  return serverUrl && channelId ? { serverUrl, channelId, generation } : null;
}
const stillOpen = (at: { generation: number }) => get().generation === at.generation;

async function load(silent: boolean) {
  const at = current();
  if (!at) return;
  const outcome = await canvasApi.load(at.serverUrl, at.channelId);
  if (!stillOpen(at)) return;
  if (outcome.ok) set({ items: outcome.value.items, canEdit: outcome.value.canEdit, status: "ready" });
  else if (!silent) set({ status: "error" });
}

export function openCanvas(serverUrl: string, channelId: string): Promise<void> {
  set({ serverUrl, channelId, items: [], canEdit: false, status: "loading", generation: get().generation + 1 });
  return load(false);
}

export function closeCanvas(): void {
  set({ serverUrl: null, channelId: null, items: [], canEdit: false, status: "loading", generation: get().generation + 1 });
}

export const retryCanvas = () => {
  set({ status: "loading" });
  return load(false);
};
/** After a reconnect or a refused change: no status change, failures ignored. */
export const reloadCanvasSilently = () => load(true);

export function applyCanvasMessage(message: { type: string; [field: string]: unknown }): void {
  const { channelId } = get();
  if (channelId === null || String(message.channelId) !== channelId) return;
  if (message.type === "CANVAS_ITEM_ADDED" || message.type === "CANVAS_ITEM_UPDATED") {
    const item = toCanvasItem(message.item);
    if (item) set({ items: applyItemUpdate(get().items, item) });
  } else if (message.type === "CANVAS_ITEM_REMOVED" && message.itemId !== undefined) {
    set({ items: removeItem(get().items, String(message.itemId)) });
  }
}

function refused(outcome: { error: string | null; unreachable: boolean }, at: { generation: number }) {
  showToast(failureText(outcome, CHANGE_FAILED, CANVAS_UNREACHABLE));
  if (stillOpen(at)) void reloadCanvasSilently();
}

/** Applies the fields locally at once and sends them. */
export async function changeItem(itemId: string, fields: Partial<CanvasItem>, change: ItemChange): Promise<void> {
  const at = current();
  if (!at) return;
  set({ items: patchItem(get().items, itemId, fields) });
  const outcome = await canvasApi.change(at.serverUrl, at.channelId, itemId, change);
  if (!stillOpen(at)) return;
  if (!outcome.ok) return refused(outcome, at);
  if (outcome.value.item) set({ items: applyItemUpdate(get().items, outcome.value.item) });
}

export function bringToFront(itemId: string): void {
  const z = frontZ(get().items, itemId);
  if (z === null) return;
  void changeItem(itemId, { z }, { front: true });
}

export async function removeCanvasItem(itemId: string): Promise<void> {
  const at = current();
  if (!at) return;
  set({ items: removeItem(get().items, itemId) });
  const outcome = await canvasApi.remove(at.serverUrl, at.channelId, itemId);
  if (!outcome.ok && stillOpen(at)) refused(outcome, at);
}

/** Adds an empty note with its top-left corner at the point; answers the new item's id. */
export async function addNote(corner: { x: number; y: number }, color = "yellow"): Promise<string | null> {
  const at = current();
  if (!at) return null;
  if (get().items.length >= MAX_ITEMS) {
    showToast(CANVAS_FULL);
    return null;
  }
  const outcome = await canvasApi.add(at.serverUrl, at.channelId, {
    kind: "text",
    x: clampCoord(corner.x),
    y: clampCoord(corner.y),
    w: NOTE_SIZE.width,
    h: NOTE_SIZE.height,
    text: "",
    color,
  });
  if (!stillOpen(at)) return null;
  if (!outcome.ok) {
    refused(outcome, at);
    return null;
  }
  set({ items: applyItemUpdate(get().items, outcome.value) });
  return outcome.value.id;
}

/** Reads a picture file's natural size; rejects when the browser cannot decode it. */
export type SizeReader = (file: File) => Promise<Size>;

export const readPictureSize: SizeReader = (file) =>
  new Promise((resolve, reject) => {
    const url = URL.createObjectURL(file);
    const image = new Image();
    image.onload = () => {
      URL.revokeObjectURL(url);
      resolve({ width: image.naturalWidth, height: image.naturalHeight });
    };
    image.onerror = () => {
      URL.revokeObjectURL(url);
      reject(new Error("unreadable picture"));
    };
    image.src = url;
  });

const isPictureFile = (file: File) => file.type.startsWith("image/");

/** Pins picture files centred on a board point, each next one 28 units further down and right. */
export async function addPictures(files: readonly File[], center: { x: number; y: number }, readSize: SizeReader = readPictureSize): Promise<void> {
  const pictures = files.filter(isPictureFile);
  for (let n = 0; n < pictures.length; n += 1) {
    const at = current();
    if (!at) return;
    await addPicture(at, pictures[n]!, center, n, readSize);
  }
}

async function addPicture(at: NonNullable<ReturnType<typeof current>>, file: File, center: { x: number; y: number }, n: number, readSize: SizeReader) {
  try {
    const refusal = pictureRefusal(file, get().items.length);
    if (refusal) return showToast(refusal);
    let natural: Size;
    try {
      natural = await readSize(file);
    } catch {
      return showToast(UNREADABLE_PICTURE);
    }
    const size = pictureSize(natural);
    const uploaded = await canvasApi.upload(at.serverUrl, file);
    if (!uploaded.ok) return showToast(uploaded.error ?? UPLOAD_FAILED);
    if (!stillOpen(at)) return;
    const corner = batchCorner(center, size, n);
    const outcome = await canvasApi.add(at.serverUrl, at.channelId, {
      kind: "image",
      x: clampCoord(corner.x),
      y: clampCoord(corner.y),
      w: size.width,
      h: size.height,
      imageUrl: uploaded.value.url,
      thumbUrl: uploaded.value.thumbUrl,
    });
    if (!stillOpen(at)) return;
    if (!outcome.ok) {
      showToast(failureText(outcome, PIN_FAILED, CANVAS_UNREACHABLE));
      void reloadCanvasSilently();
      return;
    }
    set({ items: applyItemUpdate(get().items, outcome.value) });
  } catch {
    showToast(PIN_FAILED);
  }
}
