// The floating tile of the active speaker while the user looks at another channel.
export type Corner = "tl" | "tr" | "bl" | "br";
export const SPEAKER_FLOAT_KEY = "lumetta-speaker-float";
export const FLOAT_MARGIN = 16;
export const BOTTOM_BAND = 72;
export const DRAG_THRESHOLD = 6;

/** The current speaker stays while speaking; else the first other speaker; else the user. */
export function pickSpeaker(current: string | null, speaking: ReadonlySet<string>, order: readonly string[], me: string | null): string | null {
  if (current && speaking.has(current)) return current;
  const other = order.find((id) => id !== me && speaking.has(id));
  if (other) return other;
  return me && speaking.has(me) ? me : null;
}

/** The corner of the quadrant holding the tile's centre. */
export function cornerAt(centreX: number, centreY: number, width: number, height: number): Corner {
  const top = centreY < (height - BOTTOM_BAND) / 2;
  const left = centreX < width / 2;
  return `${top ? "t" : "b"}${left ? "l" : "r"}` as Corner;
}

export function readCorner(text: string | null): Corner {
  try {
    const corner = (JSON.parse(text ?? "{}") as { corner?: unknown }).corner;
    return corner === "tl" || corner === "tr" || corner === "bl" || corner === "br" ? corner : "br";
  } catch {
    return "br";
  }
}
