// Screen shares whose sound the user muted on this device, by sharer identity.
const KEY = "lumetta-muted-share-audio";
const listeners = new Set<() => void>();
let muted: Set<string> | null = null;

function load(): Set<string> {
  try {
    const parsed: unknown = JSON.parse(window.localStorage.getItem(KEY) ?? "[]");
    return new Set(Array.isArray(parsed) ? parsed.filter((v): v is string => typeof v === "string") : []);
  } catch {
    return new Set();
  }
}

export const isShareAudioMuted = (identity: string) => (muted ??= load()).has(identity);

export function setShareAudioMuted(identity: string, on: boolean): void {
  const set = (muted ??= load());
  if (on) set.add(identity);
  else set.delete(identity);
  try {
    window.localStorage.setItem(KEY, JSON.stringify([...set]));
  } catch {
    // Holds for this page only.
  }
  for (const listener of [...listeners]) listener();
}

export function subscribeShareAudioMutes(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
