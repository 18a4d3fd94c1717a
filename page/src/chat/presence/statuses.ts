// Presence statuses: the four a user can choose, their labels, hints and dot colours.
import { readCacheSync, writeCache } from "../../core/cache/kvCache";

export type PresenceStatus = "online" | "away" | "do_not_disturb" | "offline";

export const STATUS_OPTIONS: readonly { id: PresenceStatus; label: string; hint: string }[] = [
  { id: "online", label: "Online", hint: "Away automatically when you are idle" },
  { id: "away", label: "Away", hint: "Stays away until you change it" },
  { id: "do_not_disturb", label: "Do not disturb", hint: "Shown as busy until you change it" },
  { id: "offline", label: "Offline", hint: "Appear offline; you still get everything" },
];

export const MY_STATUS_KEY = "my-status";

export const isPresenceStatus = (value: unknown): value is PresenceStatus =>
  STATUS_OPTIONS.some((option) => option.id === value);

// Theme tokens as CSS variables, with the dark theme's values where a theme lacks them.
const COLOURS: Record<string, string> = {
  online: "var(--green10, #3fb950)",
  away: "var(--yellow10, #f5d90a)",
  do_not_disturb: "var(--red10, #f2555a)",
  offline: "var(--gray10, #7e7e7e)",
  invisible: "transparent",
};

export const statusColour = (status: string | null | undefined) => COLOURS[status ?? ""] ?? COLOURS.offline!;

/** The label of a status; a value outside the four reads "Offline". */
export const statusLabel = (status: string | null | undefined) =>
  STATUS_OPTIONS.find((option) => option.id === status)?.label ?? "Offline";

export function readMyStatus(): PresenceStatus {
  const stored = readCacheSync(MY_STATUS_KEY);
  return isPresenceStatus(stored) ? stored : "online";
}

export const writeMyStatus = (status: PresenceStatus) => writeCache(MY_STATUS_KEY, status);
