// Framing a banner picture into the 3:1 frame: the visible part at a zoom and centre, kept
// inside the picture, and the crop sent to the server.

export interface Framing {
  zoom: number;
  cx: number;
  cy: number;
}

export interface Size {
  width: number;
  height: number;
}

export const DEFAULT_FRAMING: Framing = Object.freeze({ zoom: 1, cx: 0.5, cy: 0.5 });
export const MIN_ZOOM = 1;
export const MAX_ZOOM = 5;
export const ZOOM_OUT = 0.8;
export const ZOOM_IN = 1.25;
export const ARROW_STEP_PX = 12;
export const BANNER_ASPECT = 3;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The visible part in picture pixels. */
export function visibleSize(picture: Size, zoom: number): Size {
  const z = clamp(zoom, MIN_ZOOM, MAX_ZOOM);
  const width = picture.width / picture.height > BANNER_ASPECT ? BANNER_ASPECT * picture.height : picture.width;
  return { width: width / z, height: width / BANNER_ASPECT / z };
}

/** The framing with its zoom in range and its centre moved so the visible part stays inside. */
export function clampFraming(picture: Size, framing: Framing): Framing {
  const zoom = clamp(Number.isFinite(framing.zoom) ? framing.zoom : 1, MIN_ZOOM, MAX_ZOOM);
  const visible = visibleSize(picture, zoom);
  const halfX = visible.width / 2 / picture.width;
  const halfY = visible.height / 2 / picture.height;
  return {
    zoom,
    cx: clamp(Number.isFinite(framing.cx) ? framing.cx : 0.5, halfX, 1 - halfX),
    cy: clamp(Number.isFinite(framing.cy) ? framing.cy : 0.5, halfY, 1 - halfY),
  };
}

/** Moves the picture by (dx, dy) frame pixels in a frame `frameWidth` pixels wide. */
export function moveFraming(picture: Size, framing: Framing, dx: number, dy: number, frameWidth: number): Framing {
  const visible = visibleSize(picture, framing.zoom);
  const scale = frameWidth / visible.width;
  return clampFraming(picture, {
    zoom: framing.zoom,
    cx: framing.cx - dx / scale / picture.width,
    cy: framing.cy - dy / scale / picture.height,
  });
}

export const zoomFraming = (picture: Size, framing: Framing, factor: number): Framing =>
  clampFraming(picture, { ...framing, zoom: framing.zoom * factor });

export interface Crop {
  x: number;
  y: number;
  width: number;
  height: number;
}

export function cropOf(picture: Size, framing: Framing): Crop {
  const f = clampFraming(picture, framing);
  const visible = visibleSize(picture, f.zoom);
  const width = clamp(visible.width / picture.width, 0, 1);
  const height = clamp(visible.height / picture.height, 0, 1);
  return {
    x: clamp(f.cx - width / 2, 0, 1),
    y: clamp(f.cy - height / 2, 0, 1),
    width,
    height,
  };
}

/** Where the picture sits in the frame: its drawn size and offset, in frame pixels. */
export function pictureLayout(picture: Size, framing: Framing, frameWidth: number) {
  const f = clampFraming(picture, framing);
  const visible = visibleSize(picture, f.zoom);
  const scale = frameWidth / visible.width;
  return {
    width: picture.width * scale,
    height: picture.height * scale,
    left: -(f.cx * picture.width - visible.width / 2) * scale,
    top: -(f.cy * picture.height - visible.height / 2) * scale,
  };
}

export const MAX_BANNER_BYTES = 10_485_760;
export const BANNER_TYPES: readonly string[] = Object.freeze(["image/png", "image/jpeg", "image/gif", "image/webp"]);
export const TOO_LARGE = "Banner is too large (max 10 MB)";
export const NOT_A_PICTURE = "That file is not a picture this app can read";

/** The refusal text for a chosen banner file, or null when it may be framed. */
export function bannerFileProblem(file: Pick<File, "size" | "type">): string | null {
  if (!BANNER_TYPES.includes(file.type)) return NOT_A_PICTURE;
  if (file.size > MAX_BANNER_BYTES) return TOO_LARGE;
  return null;
}
