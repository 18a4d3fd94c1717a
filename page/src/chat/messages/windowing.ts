// Which of the held messages the list renders: a window that starts as the newest 50, keeps
// its first message while new ones arrive, grows 50 at a time towards the top and never holds
// more than 50 plus 300 rows. Past that, rows far from the view are dropped at the other end
// (below when paging up, above when paging down) and come back when the user scrolls to them,
// so the page's size stays the same through any length of history.
export const INITIAL_WINDOW = 50;
export const WINDOW_STEP = 50;
export const WINDOW_SLACK = 300;
/** The most rows ever rendered at once. */
export const MAX_RENDERED = INITIAL_WINDOW + WINDOW_SLACK;

export interface WindowState {
  size: number;
  /** Id of the first rendered message once shown; null before. */
  firstId: number | null;
  /** Id of the last rendered message when rows below it are left out; null while the window reaches the end. */
  lastId: number | null;
}

export interface WindowRange {
  /** Index of the first rendered message. */
  start: number;
  /** Index after the last rendered message. */
  end: number;
}

export const initialWindow = (): WindowState => ({ size: INITIAL_WINDOW, firstId: null, lastId: null });

/** The rendered stretch of `ids`. */
export function windowRange(ids: readonly number[], state: WindowState): WindowRange {
  let end = ids.length;
  if (state.lastId !== null) {
    const index = ids.indexOf(state.lastId);
    if (index >= 0) end = index + 1;
  }
  const newest = Math.max(0, end - state.size);
  let start = newest;
  if (state.firstId !== null) {
    const index = ids.indexOf(state.firstId);
    if (index >= 0) start = Math.min(index, newest);
  }
  return { start: Math.max(start, end - MAX_RENDERED, 0), end };
}

/** Index of the first rendered message in `ids`. */
export const windowStart = (ids: readonly number[], state: WindowState): number => windowRange(ids, state).start;

/** True when the window reaches the newest held message. */
export const reachesEnd = (ids: readonly number[], state: WindowState): boolean => windowRange(ids, state).end === ids.length;

function fromRange(ids: readonly number[], size: number, { start, end }: WindowRange): WindowState {
  return {
    size,
    firstId: ids.length ? ids[start]! : null,
    lastId: end >= ids.length ? null : ids[end - 1]!,
  };
}

const same = (a: WindowState, b: WindowState) => a.size === b.size && a.firstId === b.firstId && a.lastId === b.lastId;

/** Remembers the rendered stretch so that appended messages do not move it. */
export function settleWindow(ids: readonly number[], state: WindowState): WindowState {
  const next = fromRange(ids, state.size, windowRange(ids, state));
  return same(next, state) ? state : next;
}

/** Fifty more rows above, when the list holds messages above the window; past the cap, as many leave below. */
export function widenWindow(ids: readonly number[], state: WindowState): WindowState {
  const { start, end } = windowRange(ids, state);
  if (start === 0) return state;
  const nextStart = Math.max(0, start - WINDOW_STEP);
  const nextEnd = Math.min(end, nextStart + MAX_RENDERED);
  return fromRange(ids, Math.min(state.size + WINDOW_STEP, MAX_RENDERED), { start: nextStart, end: nextEnd });
}

/** Fifty held rows back below the window; past the cap, as many leave above. */
export function extendDown(ids: readonly number[], state: WindowState): WindowState {
  const { start, end } = windowRange(ids, state);
  if (end === ids.length) return state;
  const nextEnd = Math.min(ids.length, end + WINDOW_STEP);
  const nextStart = Math.max(start, nextEnd - MAX_RENDERED);
  return fromRange(ids, state.size, { start: nextStart, end: nextEnd });
}

/** The window over the newest messages, as when the list was first shown. */
export function presentWindow(ids: readonly number[]): WindowState {
  return settleWindow(ids, initialWindow());
}

/** The window around a message that lies outside it; unchanged when it is rendered or not held. */
export function includeInWindow(ids: readonly number[], state: WindowState, id: number): WindowState {
  const index = ids.indexOf(id);
  if (index < 0) return state;
  const range = windowRange(ids, state);
  if (index >= range.start && index < range.end) return state;
  // Above, and near enough for the window to reach it without dropping its end: widen.
  if (index < range.start && index >= range.end - MAX_RENDERED) {
    let next = state;
    while (windowRange(ids, next).start > index) next = widenWindow(ids, next);
    return next;
  }
  const start = Math.max(0, Math.min(index - Math.floor(MAX_RENDERED / 2), ids.length - MAX_RENDERED));
  return fromRange(ids, MAX_RENDERED, { start, end: Math.min(ids.length, start + MAX_RENDERED) });
}
