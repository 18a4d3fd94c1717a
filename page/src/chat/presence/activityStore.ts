// Activity sharing: this device's choice, each server's preferences, what people on each server
// are doing, and what this device is sending right now.
import { create } from "zustand";
import { apiFetch } from "../../core/api";
import { activityList, isActivityCategory, snapshotPeople, type Activity, type ActivityCategory } from "./activities";

export const LOCAL_ACTIVITY_KEY = "lumetta-activity-local";
const MAX_APP_LABEL = 80;

export interface LocalActivitySettings {
  enabled: boolean;
  pausedUntil: number | null;
  apps: { exe: string; label: string }[];
}

export interface ActivityPrefs {
  serverEnabled: boolean;
  enabled: boolean;
  categories: ActivityCategory[];
  twoLines: boolean;
}

export type ServerActivityPrefs = { status: "ready"; prefs: ActivityPrefs } | { status: "unsupported" };

export interface SharingNow {
  lines: { detected: Activity; servers: string[] }[];
}

const DEFAULT_LOCAL: LocalActivitySettings = { enabled: false, pausedUntil: null, apps: [] };

export function parseLocalActivity(text: string | null): LocalActivitySettings {
  let value: unknown;
  try {
    value = text === null ? null : JSON.parse(text);
  } catch {
    return { ...DEFAULT_LOCAL };
  }
  if (typeof value !== "object" || value === null) return { ...DEFAULT_LOCAL };
  const raw = value as Record<string, unknown>;
  const apps: LocalActivitySettings["apps"] = [];
  for (const item of Array.isArray(raw.apps) ? raw.apps : []) {
    const { exe, label } = (item ?? {}) as Record<string, unknown>;
    if (typeof exe !== "string" || typeof label !== "string") continue;
    const app = { exe: exe.trim().toLowerCase(), label: label.trim() };
    if (!app.exe || !app.label || app.label.length > MAX_APP_LABEL || apps.some((a) => a.exe === app.exe)) continue;
    apps.push(app);
  }
  const paused = raw.pausedUntil;
  return {
    enabled: raw.enabled === true,
    pausedUntil: typeof paused === "number" && Number.isFinite(paused) ? paused : null,
    apps,
  };
}

function readLocal(): LocalActivitySettings {
  try {
    return parseLocalActivity(window.localStorage.getItem(LOCAL_ACTIVITY_KEY));
  } catch {
    return { ...DEFAULT_LOCAL };
  }
}

function writeLocal(local: LocalActivitySettings): void {
  try {
    window.localStorage.setItem(LOCAL_ACTIVITY_KEY, JSON.stringify(local));
  } catch {
    // Kept for this run only.
  }
}

/** A preferences answer, or null when it says nothing usable. */
export function parseActivityPrefs(value: unknown): ActivityPrefs | null {
  const raw = (typeof value === "object" && value !== null ? value : {}) as Record<string, unknown>;
  if (typeof raw.enabled !== "boolean") return null;
  return {
    serverEnabled: raw.serverEnabled === true,
    enabled: raw.enabled,
    categories: Array.isArray(raw.categories) ? raw.categories.filter(isActivityCategory) : [],
    twoLines: raw.twoLines === true,
  };
}

interface ActivityState {
  local: LocalActivitySettings;
  prefs: Record<string, ServerActivityPrefs>;
  activities: Record<string, Record<string, Activity[]>>;
  sharingNow: SharingNow | null;
  setLocal(partial: Partial<LocalActivitySettings>): void;
  load(serverUrl: string, force?: boolean): Promise<void>;
  save(serverUrl: string, partial: Partial<Omit<ActivityPrefs, "serverEnabled">>): Promise<boolean>;
  setSnapshot(serverUrl: string, activities: unknown, lines: unknown): void;
  setActivity(serverUrl: string, publicKey: string, activity: unknown, activities: unknown): void;
  dropPerson(serverUrl: string, publicKey: string): void;
  setSharingNow(value: SharingNow | null): void;
}

const loads = new Map<string, Promise<void>>();

export const useActivityStore = create<ActivityState>()((set, get) => ({
  local: readLocal(),
  prefs: {},
  activities: {},
  sharingNow: null,

  setLocal(partial) {
    const local = { ...get().local, ...partial };
    writeLocal(local);
    set({ local });
  },

  load(serverUrl, force = false) {
    if (!force && get().prefs[serverUrl]) return Promise.resolve();
    const running = loads.get(serverUrl);
    if (running) return running;
    const run = (async () => {
      try {
        const response = await apiFetch(serverUrl, "/me/activity-prefs");
        if (response.status === 404) {
          set((s) => ({ prefs: { ...s.prefs, [serverUrl]: { status: "unsupported" } } }));
          return;
        }
        if (!response.ok) return;
        const prefs = parseActivityPrefs(await response.json());
        if (prefs) set((s) => ({ prefs: { ...s.prefs, [serverUrl]: { status: "ready", prefs } } }));
      } catch {
        // Nothing stored; the next load asks again.
      } finally {
        loads.delete(serverUrl);
      }
    })();
    loads.set(serverUrl, run);
    return run;
  },

  async save(serverUrl, partial) {
    const before = get().prefs[serverUrl];
    if (before?.status !== "ready") return false;
    const put = (entry: ServerActivityPrefs) => set((s) => ({ prefs: { ...s.prefs, [serverUrl]: entry } }));
    put({ status: "ready", prefs: { ...before.prefs, ...partial } });
    try {
      const response = await apiFetch(serverUrl, "/me/activity-prefs", { method: "PUT", body: JSON.stringify(partial) });
      if (response.ok) return true;
    } catch {
      // Put back below.
    }
    put(before);
    return false;
  },

  setSnapshot(serverUrl, activities, lines) {
    const people = snapshotPeople(activities, lines);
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

  setSharingNow: (sharingNow) => set({ sharingNow }),
}));
