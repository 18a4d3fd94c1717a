// Entries being posted right now, by identity and local id: the view's send, a press retry and
// the periodic flush each claim an entry before posting it, so none is posted twice at once.
const claimed = new Set<string>();

const keyOf = (identity: string, localId: string | number) => `${identity}\u0000${String(localId)}`;

/** False when the entry is already being sent. */
export function claimInFlight(identity: string, localId: string | number): boolean {
  const key = keyOf(identity, localId);
  if (claimed.has(key)) return false;
  claimed.add(key);
  return true;
}

export function releaseInFlight(identity: string, localId: string | number): void {
  claimed.delete(keyOf(identity, localId));
}

export function isInFlight(identity: string, localId: string | number): boolean {
  return claimed.has(keyOf(identity, localId));
}

export function clearInFlight(): void {
  claimed.clear();
}
