// The member pane's width: stored in pixels, whole, within 160..420, and never so wide that
// less than 360 pixels of the window remain.
export const PANE_WIDTH_KEY = "member-pane-width";
export const DEFAULT_PANE_WIDTH = 184;
export const MIN_PANE_WIDTH = 160;
export const MAX_PANE_WIDTH = 420;
export const PANE_KEY_STEP = 16;
const WINDOW_RESERVE = 360;

export const clampPaneWidth = (width: number) => Math.min(MAX_PANE_WIDTH, Math.max(MIN_PANE_WIDTH, Math.round(width)));

export function readPaneWidth(text: string | null): number {
  if (text === null || text.trim() === "") return DEFAULT_PANE_WIDTH;
  const value = Number(text);
  return Number.isFinite(value) ? clampPaneWidth(value) : DEFAULT_PANE_WIDTH;
}

export function shownPaneWidth(width: number, windowWidth: number): number {
  return Math.min(width, Math.max(MIN_PANE_WIDTH, windowWidth - WINDOW_RESERVE));
}
