// Layout rules of the watch-together camera tiles: a row under the video and a floating column.
import type { Corner } from "./speakerTile";

export const WATCH_CAMERAS_KEY = "lumetta-watch-cameras";
export const ROW_TILE = { width: 160, height: 90 };
export const FLOAT_TILE = { width: 224, height: 126 };
const MAX_FLOATED = 8;

/** Tiles that fit the row; with more people the last slot becomes "+<rest>". */
export function rowSlots(width: number, count: number): { shown: number; more: number } {
  const fit = Math.max(0, Math.floor((width + 8) / 168));
  if (count <= fit) return { shown: count, more: 0 };
  const shown = Math.max(0, fit - 1);
  return { shown, more: count - shown };
}

export const floatingFit = (height: number) => Math.max(0, Math.floor((height - 24 + 8) / 134));

export function readWatchCameras(text: string | null): { corner: Corner; floated: string[] } {
  let stored: unknown;
  try {
    stored = JSON.parse(text ?? "{}");
  } catch {
    stored = {};
  }
  const record = stored && typeof stored === "object" ? (stored as Record<string, unknown>) : {};
  const corner = record.corner === "tl" || record.corner === "tr" || record.corner === "bl" || record.corner === "br" ? record.corner : "br";
  const floated = (Array.isArray(record.floated) ? record.floated : [])
    .filter((name): name is string => typeof name === "string" && name.length >= 1 && name.length <= 199)
    .slice(0, MAX_FLOATED);
  return { corner, floated };
}

export const floatTitle = (name: string) => `${name} — drag onto the video to float`;
export const dockTitle = (name: string) => `${name} — drag to another corner, or to the bottom edge to dock`;
export const dockButtonLabel = (name: string) => `Put ${name} back in the row`;
