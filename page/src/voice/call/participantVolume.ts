// Per-person playback volume, 0..5 with 1 as the default (stored by removing the entry).
const KEY = "lumetta-participant-volumes";
const listeners = new Set<() => void>();

export function clampVolume(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return 1;
  return Math.min(5, Math.max(0, value));
}

/** Values that are not numbers are dropped; numbers are clamped. */
export function parseVolumes(text: string | null): Map<string, number> {
  const volumes = new Map<string, number>();
  if (!text) return volumes;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return volumes;
  }
  if (!parsed || typeof parsed !== "object" || Array.isArray(parsed)) return volumes;
  for (const [identity, value] of Object.entries(parsed as Record<string, unknown>)) {
    if (typeof value !== "number") continue;
    const volume = clampVolume(value);
    if (volume !== 1) volumes.set(identity, volume);
  }
  return volumes;
}

function load(): Map<string, number> {
  try {
    return parseVolumes(window.localStorage.getItem(KEY));
  } catch {
    return new Map();
  }
}

let volumes: Map<string, number> | null = null;
const all = () => (volumes ??= load());

export const participantVolume = (identity: string): number => all().get(identity) ?? 1;

export function setParticipantVolume(identity: string, value: number): void {
  const volume = clampVolume(value);
  if (volume === 1) all().delete(identity);
  else all().set(identity, volume);
  try {
    window.localStorage.setItem(KEY, JSON.stringify(Object.fromEntries(all())));
  } catch {
    // The volume holds for this page even when it cannot be stored.
  }
  for (const listener of [...listeners]) listener();
}

export function subscribeVolumes(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function reloadVolumesForTests(): void {
  volumes = null;
}
