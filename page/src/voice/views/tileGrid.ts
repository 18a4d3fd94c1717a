// The call grid: the column count whose largest 16:9 tile is biggest (first on ties).
export interface GridLayout {
  columns: number;
  rows: number;
  tileWidth: number;
  tileHeight: number;
}

const GAP = 8;

export function tileGrid(count: number, width: number, height: number): GridLayout {
  let best: GridLayout = { columns: 1, rows: Math.max(1, count), tileWidth: 0, tileHeight: 0 };
  let bestArea = -1;
  for (let columns = 1; columns <= Math.max(1, count); columns += 1) {
    const rows = Math.ceil(Math.max(1, count) / columns);
    const boxW = width / columns - GAP;
    const boxH = height / rows - GAP;
    if (boxW <= 0 || boxH <= 0) continue;
    const tileWidth = Math.floor(Math.min(boxW, (boxH * 16) / 9));
    const tileHeight = Math.floor((tileWidth * 9) / 16);
    const area = tileWidth * tileHeight;
    if (area > bestArea) {
      bestArea = area;
      best = { columns, rows, tileWidth, tileHeight };
    }
  }
  return best;
}

/** The size to ask of a remote camera shown in a tile of this width. */
export function cameraRequestSize(place: "enlarged" | "strip" | "grid", tileWidth: number, pixelRatio: number): [number, number] {
  if (place === "enlarged") return [1280, 720];
  if (place === "strip") return [320, 180];
  const ratio = Math.min(2, Math.max(1, pixelRatio));
  return tileWidth * ratio > 640 ? [1280, 720] : [640, 360];
}
