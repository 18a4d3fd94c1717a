// Server events: the upcoming list, creating one and cancelling it, and the check of a start
// typed as a local date and time.
import { apiFetch } from "../../core/api";

export interface ServerEvent {
  id: string;
  title: string;
  startsAt: number;
  channelName: string;
  canCancel: boolean;
}

export const NO_EVENTS_FEATURE = "This server does not support events yet.";
export const UNREACHABLE = "Could not reach the server.";

export type EventStart = { ok: true; startsAt: number } | { ok: false; error: string };

export function parseEventStart(dateText: string, timeText: string, now: number): EventStart {
  const date = /^(\d{4})-(\d{2})-(\d{2})$/.exec(dateText.trim());
  if (!date) return { ok: false, error: "Enter the date as YYYY-MM-DD." };
  const time = /^(\d{1,2}):(\d{2})$/.exec(timeText.trim());
  if (!time) return { ok: false, error: "Enter the time as HH:MM, 24 hour." };
  const [year, month, day] = [Number(date[1]), Number(date[2]), Number(date[3])];
  const [hour, minute] = [Number(time[1]), Number(time[2])];
  if (hour > 23 || minute > 59) return { ok: false, error: "That is not a time of day." };
  const start = new Date(year, month - 1, day, hour, minute);
  if (start.getMonth() !== month - 1 || start.getDate() !== day) return { ok: false, error: "That date does not exist." };
  if (start.getTime() <= now) return { ok: false, error: "That time has already passed." };
  return { ok: true, startsAt: start.getTime() };
}

const pad = (n: number) => String(n).padStart(2, "0");

/** Tomorrow in local time as "YYYY-MM-DD". */
export function tomorrowText(now: number): string {
  const date = new Date(now);
  date.setDate(date.getDate() + 1);
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

async function errorOf(response: Response): Promise<string | null> {
  try {
    const body: unknown = await response.json();
    const error = (body as { error?: unknown } | null)?.error;
    return typeof error === "string" && error ? error : null;
  } catch {
    return null;
  }
}

export type EventsList = { events: ServerEvent[]; error: string | null };

export async function fetchEvents(serverUrl: string): Promise<EventsList> {
  try {
    const response = await apiFetch(serverUrl, "/events");
    if (response.status === 404) return { events: [], error: NO_EVENTS_FEATURE };
    if (!response.ok) return { events: [], error: null };
    const body: unknown = await response.json();
    return { events: Array.isArray(body) ? (body as ServerEvent[]) : [], error: null };
  } catch {
    return { events: [], error: UNREACHABLE };
  }
}

/** Null on success, else the text to show. */
export async function createEvent(
  serverUrl: string,
  fields: { channelId: string; title: string; description: string; startsAt: number },
): Promise<string | null> {
  try {
    const response = await apiFetch(serverUrl, "/events", { method: "POST", body: JSON.stringify(fields) });
    if (response.ok) return null;
    if (response.status === 404) return NO_EVENTS_FEATURE;
    return (await errorOf(response)) ?? "Could not create the event.";
  } catch {
    return UNREACHABLE;
  }
}

export async function cancelEvent(serverUrl: string, id: string): Promise<string | null> {
  try {
    const response = await apiFetch(serverUrl, `/events/${encodeURIComponent(id)}`, { method: "DELETE" });
    if (response.ok) return null;
    return (await errorOf(response)) ?? "Could not cancel the event.";
  } catch {
    return UNREACHABLE;
  }
}
