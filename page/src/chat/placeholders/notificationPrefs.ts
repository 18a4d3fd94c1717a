// Stands in for the notification-preferences store until the notifications work replaces it;
// it keeps the interface the channel list and the main screen use: per-server loading, channel
// levels, and muting that falls back to a device-local list on servers without preferences.
import { create } from "zustand";
import { apiFetch } from "../../core/api";
import { readCachedJson, writeCache } from "../../core/cache/kvCache";

export type NotificationLevel = "all" | "mentions" | "muted";

export interface NotificationPrefs {
  serverDefaultAll: boolean;
  allMessages: boolean | null;
  channels: Record<string, NotificationLevel>;
}

export type ServerNotificationPrefs = { status: "ready" | "unsupported"; prefs: NotificationPrefs };

export const DEFAULT_NOTIFICATION_PREFS: NotificationPrefs = { serverDefaultAll: false, allMessages: null, channels: {} };
const LEVELS = ["all", "mentions", "muted"];

export const legacyMutedKey = (serverUrl: string) => `muted_channels_${serverUrl}`;

function readLegacyMuted(serverUrl: string): string[] {
  const value = readCachedJson(legacyMutedKey(serverUrl));
  return Array.isArray(value) ? value.map(String) : [];
}

export function parseNotificationPrefs(value: unknown): ServerNotificationPrefs {
  const raw = (typeof value === "object" && value !== null ? value : {}) as Record<string, unknown>;
  if (typeof raw.serverDefaultAll !== "boolean" || (raw.allMessages !== null && typeof raw.allMessages !== "boolean")) {
    return { status: "unsupported", prefs: DEFAULT_NOTIFICATION_PREFS };
  }
  const channels: Record<string, NotificationLevel> = {};
  if (typeof raw.channels === "object" && raw.channels !== null) {
    for (const [id, level] of Object.entries(raw.channels)) {
      if (LEVELS.includes(level as string)) channels[id] = level as NotificationLevel;
    }
  }
  return { status: "ready", prefs: { serverDefaultAll: raw.serverDefaultAll, allMessages: raw.allMessages, channels } };
}

export function channelLevel(prefs: NotificationPrefs, channelId: string): NotificationLevel {
  const own = prefs.channels[channelId];
  if (own) return own;
  return (prefs.allMessages ?? prefs.serverDefaultAll) ? "all" : "mentions";
}

interface NotificationPrefsState {
  byServer: Record<string, ServerNotificationPrefs>;
  legacyMuted: Record<string, string[]>;
  load(serverUrl: string, force?: boolean): Promise<void>;
  setChannelLevel(serverUrl: string, channelId: string, level: NotificationLevel | null): Promise<boolean>;
  isMuted(serverUrl: string, channelId: string): boolean;
  toggleMute(serverUrl: string, channelId: string): void;
}

const running = new Map<string, Promise<void>>();

export const useNotificationPrefsStore = create<NotificationPrefsState>()((set, get) => ({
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
          set((s) => ({ byServer: { ...s.byServer, [serverUrl]: { status: "unsupported", prefs: DEFAULT_NOTIFICATION_PREFS } } }));
          return;
        }
        if (!response.ok) return;
        const parsed = parseNotificationPrefs(await response.json());
        set((s) => ({ byServer: { ...s.byServer, [serverUrl]: parsed } }));
      } catch {
        // The previous preferences stay.
      } finally {
        running.delete(serverUrl);
      }
    })();
    running.set(serverUrl, run);
    return run;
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
}));

/** A selector-friendly mute test for one server that re-renders when its preferences change. */
export function useMuteTest(serverUrl: string | null): (channelId: string) => boolean {
  useNotificationPrefsStore((s) => (serverUrl ? s.byServer[serverUrl] : undefined));
  useNotificationPrefsStore((s) => (serverUrl ? s.legacyMuted[serverUrl] : undefined));
  return (channelId) => (serverUrl ? useNotificationPrefsStore.getState().isMuted(serverUrl, channelId) : false);
}
