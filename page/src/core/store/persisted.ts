// The store's persisted keys: their text rules and the value used when a key is absent
// or unreadable. Read synchronously so the first frame shows the user's preferences.
import { parseCachedJson, readCacheSync, writeCache } from "../cache/kvCache";
import { defaultKeyBindings, normalizeKeyBindings, type KeyBindingMap } from "../keyBindings";
import { DEFAULT_MOTION_PREFERENCE, type MotionPreference } from "../motion";
import type { CustomEmojiSet, Friend } from "./types";

export const CACHE_KEYS = {
  activeServerUrl: "active-server-url",
  micEnabled: "voice-mic-enabled",
  deafened: "voice-deafened",
  appFont: "app-font",
  sendOnEnter: "send-on-enter",
  hapticsEnabled: "haptics-enabled",
  motionPreference: "motion-preference",
  keyBindings: "key-bindings",
  collapsedGroupIds: "collapsed-group-ids",
  customEmojis: "emoji-cache",
  friends: "friends-cache",
} as const;

export const DEFAULT_APP_FONT = "inter";

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export const readActiveServerUrl = (text: string | null): string | null => (text ? text : null);
export const readMicEnabled = (text: string | null): boolean => text !== "false";
export const readDeafened = (text: string | null): boolean => text === "true";
export const readAppFont = (text: string | null): string => (text ? text : DEFAULT_APP_FONT);
export const readSendOnEnter = (text: string | null): boolean => text === "true";
export const readHapticsEnabled = (text: string | null): boolean => text !== "false";

export function readMotionPreference(text: string | null): MotionPreference {
  return text === "smooth" || text === "snappy" ? text : DEFAULT_MOTION_PREFERENCE;
}

export function readKeyBindings(text: string | null): KeyBindingMap {
  return normalizeKeyBindings(parseCachedJson(text)) ?? defaultKeyBindings();
}

export function readCollapsedGroupIds(text: string | null): Record<string, string[]> {
  const value = parseCachedJson(text);
  const map: Record<string, string[]> = {};
  if (!isPlainObject(value)) return map;
  for (const [server, ids] of Object.entries(value)) {
    if (Array.isArray(ids)) map[server] = ids.filter((id) => typeof id === "string" || typeof id === "number").map(String);
  }
  return map;
}

export function readCustomEmojis(text: string | null): Record<string, CustomEmojiSet> {
  const value = parseCachedJson(text);
  const map: Record<string, CustomEmojiSet> = {};
  if (!isPlainObject(value)) return map;
  for (const [server, set] of Object.entries(value)) {
    if (isPlainObject(set) && Array.isArray(set.list)) map[server] = set as unknown as CustomEmojiSet;
  }
  return map;
}

export function readFriends(text: string | null): Friend[] {
  const value = parseCachedJson(text);
  if (!Array.isArray(value)) return [];
  return value.filter((item): item is Friend => isPlainObject(item) && typeof item.publicKey === "string");
}

export interface PersistedPreferences {
  activeServerUrl: string | null;
  micEnabled: boolean;
  deafened: boolean;
  appFont: string;
  sendOnEnter: boolean;
  hapticsEnabled: boolean;
  motionPreference: MotionPreference;
  keyBindings: KeyBindingMap;
  collapsedGroupIds: Record<string, string[]>;
  customEmojis: Record<string, CustomEmojiSet>;
}

export function readPersistedPreferences(read: (key: string) => string | null = readCacheSync): PersistedPreferences {
  return {
    activeServerUrl: readActiveServerUrl(read(CACHE_KEYS.activeServerUrl)),
    micEnabled: readMicEnabled(read(CACHE_KEYS.micEnabled)),
    deafened: readDeafened(read(CACHE_KEYS.deafened)),
    appFont: readAppFont(read(CACHE_KEYS.appFont)),
    sendOnEnter: readSendOnEnter(read(CACHE_KEYS.sendOnEnter)),
    hapticsEnabled: readHapticsEnabled(read(CACHE_KEYS.hapticsEnabled)),
    motionPreference: readMotionPreference(read(CACHE_KEYS.motionPreference)),
    keyBindings: readKeyBindings(read(CACHE_KEYS.keyBindings)),
    collapsedGroupIds: readCollapsedGroupIds(read(CACHE_KEYS.collapsedGroupIds)),
    customEmojis: readCustomEmojis(read(CACHE_KEYS.customEmojis)),
  };
}

export const writeFlag = (key: string, flag: boolean) => writeCache(key, flag ? "true" : "false");
export const writeJson = (key: string, value: unknown) => writeCache(key, JSON.stringify(value));
