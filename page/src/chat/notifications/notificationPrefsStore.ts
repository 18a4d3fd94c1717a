// Which messages notify, per server and channel. Servers without preferences fall back to a
// device-local list of muted channels, which moves to the server once it supports them.
import { create } from "zustand";
import { apiFetch } from "../../core/api";
import { readCachedJson, writeCache } from "../../core/cache/kvCache";
import { useAppStore } from "../../core/store/appStore";

export type NotificationLevel = "all" | "mentions" | "muted";

export interface NotificationPrefs {
  serverDefaultAll: boolean;
  allMessages: boolean | null;
  channels: Record<string, NotificationLevel>;
}

export type ServerNotificationPrefs = { status: "ready" | "unsupported"; prefs: NotificationPrefs };

export const DEFAULT_NOTIFICATION_PREFS: NotificationPrefs = { serverDefaultAll: false, allMessages: null, channels: {} };
const LEVELS: readonly string[] = ["all", "mentions", "muted"];
const UNSUPPORTED: ServerNotificationPrefs = { status: "unsupported", prefs: DEFAULT_NOTIFICATION_PREFS };

export const legacyMutedKey = (serverUrl: string) => `muted_channels_${serverUrl}`;

function readLegacyMuted(serverUrl: string): string[] {
  const value = readCachedJson(legacyMutedKey(serverUrl));
  return Array.isArray(value) ? value.map(String) : [];
}

export function parseNotificationPrefs(value: unknown): ServerNotificationPrefs {
  const raw = (typeof value === "object" && value !== null ? value : {}) as Record<string, unknown>;
  if (typeof raw.serverDefaultAll !== "boolean" || (raw.allMessages !== null && typeof raw.allMessages !== "boolean")) {
    return UNSUPPORTED;
  }
  const channels: Record<string, NotificationLevel> = {};
  if (typeof raw.channels === "object" && raw.channels !== null) {
    for (const [id, level] of Object.entries(raw.channels)) {
      if (LEVELS.includes(level as string)) channels[id] = level as NotificationLevel;
    }
  }
  return { status: "ready", prefs: { serverDefaultAll: raw.serverDefaultAll, allMessages: raw.allMessages, channels } };
}

export const everyMessageOn = (prefs: NotificationPrefs) => prefs.allMessages ?? prefs.serverDefaultAll;

export function channelLevel(prefs: NotificationPrefs, channelId: string): NotificationLevel {
  return prefs.channels[channelId] ?? (everyMessageOn(prefs) ? "all" : "mentions");
}

interface NotificationPrefsState {
  byServer: Record<string, ServerNotificationPrefs>;
  legacyMuted: Record<string, string[]>;
  load(serverUrl: string, force?: boolean): Promise<void>;
  setAllMessages(serverUrl: string, value: boolean | null): Promise<boolean>;
  setChannelLevel(serverUrl: string, channelId: string, level: NotificationLevel | null): Promise<boolean>;
  isMuted(serverUrl: string, channelId: string): boolean;
  toggleMute(serverUrl: string, channelId: string): void;
}

const running = new Map<string, Promise<void>>();
const migrated = new Set<string>();

async function moveLegacyMutes(serverUrl: string): Promise<void> {
  if (migrated.has(serverUrl)) return;
  migrated.add(serverUrl);
  const legacy = readLegacyMuted(serverUrl);
  const store = useNotificationPrefsStore.getState();
  const entry = store.byServer[serverUrl];
  if (legacy.length === 0 || entry?.status !== "ready") return;
  const known = useAppStore.getState().cache[serverUrl]?.channels;
  const exists = (id: string) => !known || known.length === 0 || known.some((c) => String(c.id) === id);
  const targets = legacy.filter((id) => entry.prefs.channels[id] === undefined && exists(id));
  const results = await Promise.all(targets.map((id) => store.setChannelLevel(serverUrl, id, "muted")));
  if (results.every(Boolean)) writeCache(legacyMutedKey(serverUrl), "[]");
  else migrated.delete(serverUrl);
}

export const useNotificationPrefsStore = create<NotificationPrefsState>()((set, get) => {
  const putEntry = (serverUrl: string, entry: ServerNotificationPrefs) =>
    set((s) => ({ byServer: { ...s.byServer, [serverUrl]: entry } }));

  return {
    byServer: {},
    legacyMuted: {},

    load(serverUrl, force = false) {
      if (!force && get().byServer[serverUrl]) return Promise.resolve();
      const current = running.get(serverUrl);
      if (current) return current;
      const run = (async () => {
        try {
          const response = await apiFetch(serverUrl, "/me/notification-prefs");
          if (response.status === 404) {
            putEntry(serverUrl, UNSUPPORTED);
            return;
          }
          if (!response.ok) return;
          const parsed = parseNotificationPrefs(await response.json());
          putEntry(serverUrl, parsed);
          if (parsed.status === "ready") void moveLegacyMutes(serverUrl);
        } catch {
          // The previous preferences stay.
        } finally {
          running.delete(serverUrl);
        }
      })();
      running.set(serverUrl, run);
      return run;
    },

    async setAllMessages(serverUrl, value) {
      const before = get().byServer[serverUrl];
      if (before?.status !== "ready") return false;
      putEntry(serverUrl, { ...before, prefs: { ...before.prefs, allMessages: value } });
      try {
        const response = await apiFetch(serverUrl, "/me/notification-prefs", { method: "PUT", body: JSON.stringify({ allMessages: value }) });
        if (response.ok) return true;
      } catch {
        // Put back below.
      }
      putEntry(serverUrl, before);
      return false;
    },

    async setChannelLevel(serverUrl, channelId, level) {
      const entry = get().byServer[serverUrl];
      if (entry?.status !== "ready") return false;
      const previous = entry.prefs.channels[channelId];
      const apply = (value: NotificationLevel | undefined) =>
        set((s) => {
          const latest = s.byServer[serverUrl];
          if (!latest) return s;
          const channels = { ...latest.prefs.channels };
          if (value) channels[channelId] = value;
          else delete channels[channelId];
          return { byServer: { ...s.byServer, [serverUrl]: { ...latest, prefs: { ...latest.prefs, channels } } } };
        });
      apply(level ?? undefined);
      try {
        const response = await apiFetch(serverUrl, `/me/notification-prefs/channels/${encodeURIComponent(channelId)}`, {
          method: "PUT",
          body: JSON.stringify({ level }),
        });
        if (response.ok) return true;
      } catch {
        // Put back below.
      }
      apply(previous);
      return false;
    },

    isMuted(serverUrl, channelId) {
      const entry = get().byServer[serverUrl];
      if (entry?.status === "ready") return entry.prefs.channels[channelId] === "muted";
      return (get().legacyMuted[serverUrl] ?? readLegacyMuted(serverUrl)).includes(channelId);
    },

    toggleMute(serverUrl, channelId) {
      const entry = get().byServer[serverUrl];
      if (entry?.status === "ready") {
        void get().setChannelLevel(serverUrl, channelId, entry.prefs.channels[channelId] === "muted" ? null : "muted");
        return;
      }
      const list = get().legacyMuted[serverUrl] ?? readLegacyMuted(serverUrl);
      const next = list.includes(channelId) ? list.filter((id) => id !== channelId) : [...list, channelId];
      writeCache(legacyMutedKey(serverUrl), JSON.stringify(next));
      set((s) => ({ legacyMuted: { ...s.legacyMuted, [serverUrl]: next } }));
    },
  };
});

/** A selector-friendly mute test for one server that re-renders when its preferences change. */
export function useMuteTest(serverUrl: string | null): (channelId: string) => boolean {
  useNotificationPrefsStore((s) => (serverUrl ? s.byServer[serverUrl] : undefined));
  useNotificationPrefsStore((s) => (serverUrl ? s.legacyMuted[serverUrl] : undefined));
  return (channelId) => (serverUrl ? useNotificationPrefsStore.getState().isMuted(serverUrl, channelId) : false);
}

/** Forgets which servers had their device-local mutes moved (tests). */
export const resetLegacyMovesForTests = () => migrated.clear();
