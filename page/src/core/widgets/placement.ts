// Where menus open, so they stay inside the window.
export const MENU_ROW_HEIGHT = 36;
export const CONTEXT_MENU_WIDTH = 180;
export const ROLE_MENU_WIDTH = 200;
const EDGE = 4;
const MARGIN = 8;
// Both menus have 4 pixels of padding and a 1-pixel border above and below their rows;
// leaving them out would put the last 2 pixels of a menu opened at the bottom outside.
export const MENU_FRAME = 2 * 4 + 2 * 1;

export interface Viewport {
  width: number;
  height: number;
}

function clampTop(y: number, rows: number, viewport: Viewport): number {
  return Math.max(MARGIN, Math.min(y, viewport.height - MENU_ROW_HEIGHT * rows - MENU_FRAME - MARGIN));
}

export function contextMenuPosition(point: { x: number; y: number }, rows: number, viewport: Viewport) {
  return {
    left: Math.min(point.x, viewport.width - CONTEXT_MENU_WIDTH - EDGE),
    top: clampTop(point.y, rows, viewport),
  };
}

export function roleMenuPosition(
  trigger: { left: number; bottom: number },
  rows: number,
  viewport: Viewport,
): { x: number; y: number; originY: "top" | "bottom" } {
  const y0 = trigger.bottom + 4;
  const y = clampTop(y0, rows, viewport);
  return { x: Math.min(trigger.left, viewport.width - ROLE_MENU_WIDTH - EDGE), y, originY: y < y0 ? "bottom" : "top" };
}

export function currentViewport(): Viewport {
  return { width: window.innerWidth, height: window.innerHeight };
}
