// Which of the held messages the list renders: a window at the end of the list that keeps its
// first message while new ones arrive, widened 50 at a time towards the top, and never more
// than its size plus 300 rows.
export const INITIAL_WINDOW = 50;
export const WINDOW_STEP = 50;
export const WINDOW_SLACK = 300;

export interface WindowState {
  size: number;
  /** Id of the first rendered message once shown; null before. */
  firstId: number | null;
}

export const initialWindow = (): WindowState => ({ size: INITIAL_WINDOW, firstId: null });

/** Index of the first rendered message in `ids`. */
export function windowStart(ids: readonly number[], state: WindowState): number {
  const newest = Math.max(0, ids.length - state.size);
  let start = newest;
  if (state.firstId !== null) {
    const index = ids.indexOf(state.firstId);
    if (index >= 0) start = Math.min(index, newest);
  }
  return Math.max(start, ids.length - (state.size + WINDOW_SLACK), 0);
}

/** Remembers the first rendered message so that appended messages do not move it. */
export function settleWindow(ids: readonly number[], state: WindowState): WindowState {
  const firstId = ids.length ? ids[windowStart(ids, state)]! : null;
  return firstId === state.firstId ? state : { ...state, firstId };
}

/** Fifty more rows above, when the list holds messages outside the window. */
export function widenWindow(ids: readonly number[], state: WindowState): WindowState {
  const start = windowStart(ids, state);
  if (start === 0) return state;
  const next = Math.max(0, start - WINDOW_STEP);
  return { size: state.size + WINDOW_STEP, firstId: ids[next]! };
}

/** Widens until the message is inside the window. */
export function includeInWindow(ids: readonly number[], state: WindowState, id: number): WindowState {
  const index = ids.indexOf(id);
  if (index < 0) return state;
  let next = state;
  while (windowStart(ids, next) > index) next = widenWindow(ids, next);
  return next;
}
