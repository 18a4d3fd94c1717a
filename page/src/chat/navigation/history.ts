// Back/forward history of places (server and channel); pure, so the rules are easy to test.
export interface Place {
  serverUrl: string | null;
  channelId: string | null;
}

export interface HistoryState {
  entries: Place[];
  index: number;
  // A move into a server whose channel was not listed yet; nothing is recorded until it is over.
  settling: { serverUrl: string | null; channelId: string | null; until: number } | null;
}

export const SETTLE_LIMIT_MS = 5_000;

export const samePlace = (a: Place | undefined, b: Place) =>
  a !== undefined && a.serverUrl === b.serverUrl && a.channelId === b.channelId;

export function initialHistory(place: Place): HistoryState {
  return { entries: [place], index: 0, settling: null };
}

/** The place changed: records it, unless a move is settling or it is the current entry. */
export function recordPlace(state: HistoryState, place: Place, serverHasChannels: boolean, now: number): HistoryState {
  if (state.settling && now < state.settling.until && state.settling.serverUrl === place.serverUrl) {
    const over = place.channelId !== null || !serverHasChannels;
    return over ? { ...state, settling: null } : state;
  }
  const base = state.settling ? { ...state, settling: null } : state;
  if (samePlace(base.entries[base.index], place)) return base;
  const entries = [...base.entries.slice(0, base.index + 1), place];
  return { entries, index: entries.length - 1, settling: null };
}

/** Moves by one entry; `listed` tells whether the target's channel is already known. */
export function moveHistory(
  state: HistoryState,
  delta: -1 | 1,
  listed: (place: Place) => boolean,
  now: number,
): { state: HistoryState; target: Place; selectChannel: boolean } | null {
  const index = state.index + delta;
  const target = state.entries[index];
  if (!target) return null;
  const selectChannel = target.channelId !== null && listed(target);
  const settling =
    target.channelId !== null && !selectChannel
      ? { serverUrl: target.serverUrl, channelId: target.channelId, until: now + SETTLE_LIMIT_MS }
      : null;
  return { state: { ...state, index, settling }, target, selectChannel };
}
