// Stands in for the activity store until the presence work replaces it: it keeps what the
// real-time messages say people are doing, per server, so nothing they carry is lost.
import { create } from "zustand";

export interface Activity {
  category: "game" | "app" | "music" | "music_track";
  name: string;
  since: number;
}

const CATEGORIES = ["game", "app", "music", "music_track"];
const slotOf = (category: string) => (category === "music" || category === "music_track" ? "music" : "main");

function activityOf(value: unknown): Activity | null {
  if (typeof value !== "object" || value === null) return null;
  const raw = value as Record<string, unknown>;
  if (!CATEGORIES.includes(raw.category as string) || typeof raw.name !== "string" || !raw.name.trim()) return null;
  const since = typeof raw.since === "number" && Number.isFinite(raw.since) ? raw.since : 0;
  return { category: raw.category as Activity["category"], name: raw.name.slice(0, 120), since };
}

export function activityList(value: unknown): Activity[] {
  const list = Array.isArray(value) ? value.map(activityOf).filter((a): a is Activity => a !== null) : [];
  const main = list.find((a) => slotOf(a.category) === "main");
  const music = list.find((a) => slotOf(a.category) === "music");
  return [main, music].filter((a): a is Activity => a !== undefined);
}

interface ActivityState {
  activities: Record<string, Record<string, Activity[]>>;
  setSnapshot(serverUrl: string, activities: unknown, lines: unknown): void;
  setActivity(serverUrl: string, publicKey: string, activity: unknown, activities: unknown): void;
  dropPerson(serverUrl: string, publicKey: string): void;
}

export const useActivityStore = create<ActivityState>()((set) => ({
  activities: {},
  setSnapshot(serverUrl, activities, lines) {
    const people: Record<string, Activity[]> = {};
    if (typeof lines === "object" && lines !== null && !Array.isArray(lines)) {
      for (const [key, list] of Object.entries(lines)) {
        const parsed = activityList(list);
        if (parsed.length) people[key] = parsed;
      }
    } else if (typeof activities === "object" && activities !== null) {
      for (const [key, one] of Object.entries(activities)) {
        const parsed = activityOf(one);
        if (parsed) people[key] = [parsed];
      }
    }
    set((s) => ({ activities: { ...s.activities, [serverUrl]: people } }));
  },
  setActivity(serverUrl, publicKey, activity, activities) {
    const list = Array.isArray(activities) ? activityList(activities) : activityList([activity]);
    set((s) => {
      const people = { ...(s.activities[serverUrl] ?? {}) };
      if (list.length) people[publicKey] = list;
      else delete people[publicKey];
      return { activities: { ...s.activities, [serverUrl]: people } };
    });
  },
  dropPerson(serverUrl, publicKey) {
    set((s) => {
      const people = s.activities[serverUrl];
      if (!people || !people[publicKey]) return s;
      const next = { ...people };
      delete next[publicKey];
      return { activities: { ...s.activities, [serverUrl]: next } };
    });
  },
}));

export const activityText = (activity: Activity) =>
  activity.category === "game" ? `Playing ${activity.name}` : activity.category === "app" ? `Using ${activity.name}` : `Listening to ${activity.name}`;
