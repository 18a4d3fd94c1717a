// Sharing what this device is doing with the servers that allow it. Each tick detects the
// activities the servers allow, then per server and slot sends SET_ACTIVITY when something new
// (or unchanged for 30 s) should show and CLEAR_ACTIVITY when it should stop.
import { slotOf, type Activity, type ActivityCategory, type ActivitySlot } from "./activities";
import type { LocalActivitySettings, ServerActivityPrefs, SharingNow } from "./activityStore";
import type { ActivityWants } from "./detectActivity";

export const SHARING_TICK_MS = 10_000;
export const REPEAT_AFTER_MS = 30_000;
export const FORCED_RELOAD_EVERY = 6;
const SLOTS: readonly ActivitySlot[] = ["main", "music"];

export interface SharingDeps {
  /** The servers that are neither pending nor kicked. */
  servers(): readonly string[];
  local(): LocalActivitySettings;
  prefs(serverUrl: string): ServerActivityPrefs | undefined;
  load(serverUrl: string, force: boolean): Promise<void>;
  detect(want: ActivityWants): Promise<{ category: ActivityCategory; name: string }[]>;
  send(serverUrl: string, frame: Record<string, unknown>): boolean;
  setSharingNow(value: SharingNow | null): void;
  now(): number;
}

interface SlotRecord {
  key: string | null;
  at: number;
}

const keyOf = (activity: { category: string; name: string }) => `${activity.category}|${activity.name}`;

export function createSharingLoop(deps: SharingDeps) {
  const records = new Map<string, Partial<Record<ActivitySlot, SlotRecord>>>();
  let ticks = 0;
  let running = false;
  let again = false;
  let stopped = false;

  const holdsKey = () => [...records.values()].some((slots) => SLOTS.some((slot) => slots[slot]?.key));

  async function once(): Promise<void> {
    const servers = deps.servers();
    const local = deps.local();
    if (!local.enabled && !holdsKey()) {
      deps.setSharingNow(null);
      return;
    }
    const force = ticks % FORCED_RELOAD_EVERY === 0;
    ticks++;
    await Promise.all(servers.map((url) => deps.load(url, force).catch(() => {})));
    if (stopped) return;
    const now = deps.now();
    const paused = local.pausedUntil !== null && local.pausedUntil > now;
    const open = (url: string) => {
      const entry = deps.prefs(url);
      return entry?.status === "ready" && entry.prefs.serverEnabled && entry.prefs.enabled ? entry.prefs : null;
    };
    const allowed = new Set<ActivityCategory>();
    if (local.enabled && !paused) for (const url of servers) for (const category of open(url)?.categories ?? []) allowed.add(category);
    const detected =
      allowed.size === 0
        ? []
        : await deps.detect({
            games: allowed.has("game"),
            music: allowed.has("music"),
            musicTrack: allowed.has("music_track"),
            apps: allowed.has("app") ? local.apps : [],
          });
    if (stopped) return;

    for (const url of servers) {
      const prefs = open(url);
      const entry = deps.prefs(url);
      const twoLines = entry?.status === "ready" && entry.prefs.twoLines;
      const slots = records.get(url) ?? {};
      records.set(url, slots);
      for (const slot of SLOTS) {
        const candidate = twoLines ? detected.find((d) => slotOf(d.category) === slot) : slot === "main" ? detected[0] : undefined;
        const record = slots[slot];
        if (candidate && local.enabled && !paused && prefs && prefs.categories.includes(candidate.category)) {
          const key = keyOf(candidate);
          const due = !record || record.key !== key || now - record.at >= REPEAT_AFTER_MS;
          if (due && deps.send(url, { type: "SET_ACTIVITY", category: candidate.category, name: candidate.name })) {
            slots[slot] = { key, at: now };
          }
        } else if (record?.key && deps.send(url, { type: "CLEAR_ACTIVITY", slot })) {
          slots[slot] = { key: null, at: now };
          for (const other of SLOTS) if (other !== slot && slots[other]) slots[other] = { ...slots[other]!, at: 0 };
        }
      }
    }

    const lines = detected.map((found) => ({
      detected: { ...found, since: 0 } as Activity,
      servers: servers.filter((url) => SLOTS.some((slot) => records.get(url)?.[slot]?.key === keyOf(found))),
    }));
    deps.setSharingNow(lines.length ? { lines } : null);
  }

  return {
    async tick(): Promise<void> {
      if (stopped) return;
      if (running) {
        again = true;
        return;
      }
      running = true;
      try {
        do {
          again = false;
          await once();
        } while (again && !stopped);
      } finally {
        running = false;
      }
    },
    /** A server's preferences changed: its records are sent again on the next tick. */
    resend(serverUrl: string): void {
      const slots = records.get(serverUrl);
      if (slots) for (const slot of SLOTS) if (slots[slot]) slots[slot] = { ...slots[slot]!, at: 0 };
    },
    /** A server's connection re-opened: it has forgotten what it was told. */
    forget(serverUrl: string): void {
      records.delete(serverUrl);
    },
    stop(): void {
      if (stopped) return;
      stopped = true;
      for (const [url, slots] of records) if (SLOTS.some((slot) => slots[slot]?.key)) deps.send(url, { type: "CLEAR_ACTIVITY" });
      records.clear();
      deps.setSharingNow(null);
    },
  };
}
