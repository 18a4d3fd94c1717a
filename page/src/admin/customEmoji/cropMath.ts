// The crop square over a picture scaled to fit the cropper: where it starts, how a drag moves
// or resizes it, and which part of the natural picture it covers.
export interface Size {
  width: number;
  height: number;
}

export interface Square {
  x: number;
  y: number;
  side: number;
}

export const MIN_SIDE = 20;
const MAX_SHOWN_HEIGHT = 260;

export function shownSize(natural: Size, containerWidth = 300): Size {
  const scale = Math.min(containerWidth / natural.width, MAX_SHOWN_HEIGHT / natural.height, 1);
  return { width: Math.round(natural.width * scale), height: Math.round(natural.height * scale) };
}

export function initialSquare(shown: Size): Square {
  const side = Math.min(shown.width, shown.height);
  return { x: Math.round((shown.width - side) / 2), y: Math.round((shown.height - side) / 2), side };
}

const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(high, value));

export function moveSquare(start: Square, dx: number, dy: number, shown: Size): Square {
  return {
    side: start.side,
    x: clamp(start.x + dx, 0, shown.width - start.side),
    y: clamp(start.y + dy, 0, shown.height - start.side),
  };
}

export function resizeSquare(start: Square, dx: number, dy: number, shown: Size): Square {
  const room = Math.min(shown.width - start.x, shown.height - start.y);
  return { ...start, side: clamp(start.side + Math.max(dx, dy), Math.min(MIN_SIDE, room), room) };
}

/** The shown square in natural picture points, each axis scaled by its own ratio. */
export function naturalSquare(square: Square, shown: Size, natural: Size) {
  const rx = natural.width / shown.width;
  const ry = natural.height / shown.height;
  return { x: square.x * rx, y: square.y * ry, width: square.side * rx, height: square.side * ry };
}
