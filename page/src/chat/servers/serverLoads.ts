// The requests that load a server's structure into the store. Every failure, of transport
// or status, leaves the store as it was; a stopped load (`isCurrent` false) applies nothing.
import { apiFetch, apiFetchRaw } from "../../core/api";
import { useAppStore, type AppState, type Channel, type ChannelGroup } from "../../core/store/appStore";
import { membersFromList } from "../../core/memberRecords";
import { writeChannelsCache, writeMembersCache } from "./structureCache";

export interface LoadContext {
  serverUrl: string;
  identityKey: string;
  isCurrent: () => boolean;
  store?: { getState(): AppState };
}

type Raw = Record<string, unknown>;
const isRecord = (value: unknown): value is Raw => typeof value === "object" && value !== null && !Array.isArray(value);
const storeOf = (ctx: LoadContext) => (ctx.store ?? useAppStore).getState();

async function getJson(ctx: LoadContext, path: string): Promise<unknown> {
  try {
    const response = await apiFetch(ctx.serverUrl, path);
    if (!response.ok) return undefined;
    const value: unknown = await response.json();
    return ctx.isCurrent() ? value : undefined;
  } catch {
    return undefined;
  }
}

function cacheStructure(ctx: LoadContext) {
  const entry = storeOf(ctx).cache[ctx.serverUrl];
  writeChannelsCache(ctx.identityKey, ctx.serverUrl, entry?.channels ?? [], entry?.channelGroups ?? []);
}

// An identical answer (as JSON text) keeps the stored list, so nothing re-renders.
const differs = (stored: unknown, fresh: unknown) => JSON.stringify(stored ?? null) !== JSON.stringify(fresh);

export async function loadChannels(ctx: LoadContext): Promise<void> {
  const value = await getJson(ctx, "/channels");
  if (!Array.isArray(value)) return;
  const store = storeOf(ctx);
  if (differs(store.cache[ctx.serverUrl]?.channels, value)) store.setChannels(ctx.serverUrl, value as Channel[]);
  cacheStructure(ctx);
}

export async function loadChannelGroups(ctx: LoadContext): Promise<void> {
  const value = await getJson(ctx, "/channel-groups");
  if (!Array.isArray(value)) return;
  const store = storeOf(ctx);
  if (differs(store.cache[ctx.serverUrl]?.channelGroups, value)) store.setChannelGroups(ctx.serverUrl, value as ChannelGroup[]);
  cacheStructure(ctx);
}

// The root answers without a token.
export async function loadServerRoot(ctx: LoadContext): Promise<void> {
  try {
    const response = await fetch(`${ctx.serverUrl}/`);
    if (!response.ok) return;
    const value: unknown = await response.json();
    if (ctx.isCurrent() && isRecord(value)) storeOf(ctx).setGifEnabled(ctx.serverUrl, Boolean(value.gifEnabled));
  } catch {
    // Ignored.
  }
}

export async function loadServerSettings(ctx: LoadContext): Promise<void> {
  const value = await getJson(ctx, "/server-settings");
  if (isRecord(value)) storeOf(ctx).setShowDeletedMessages(ctx.serverUrl, Boolean(value.showDeletedMessages));
}

export async function loadPresence(ctx: LoadContext, now: () => number = Date.now): Promise<void> {
  const startedAt = now();
  const value = await getJson(ctx, "/presence");
  if (!isRecord(value)) return;
  const fetched: Record<string, string> = {};
  for (const [key, status] of Object.entries(value)) if (typeof status === "string") fetched[key] = status;
  storeOf(ctx).seedPresences(fetched, startedAt);
}

const keyList = (value: unknown): string[] => (Array.isArray(value) ? value.filter((k): k is string => typeof k === "string") : []);

export async function loadVoiceState(ctx: LoadContext, leaveAll: { elsewhere: () => boolean; clientId: () => string }): Promise<void> {
  const value = await getJson(ctx, "/voice-state");
  if (!isRecord(value)) return;
  const store = storeOf(ctx);
  for (const [channelId, entry] of Object.entries(value)) {
    if (!isRecord(entry)) continue;
    const participants = keyList(entry.participants);
    const muted = keyList(entry.mutedIdentities);
    const deafened = keyList(entry.deafenedIdentities);
    store.setVoiceParticipants(ctx.serverUrl, channelId, participants);
    for (const identity of participants) {
      store.setVoiceMuteState(ctx.serverUrl, identity, muted.includes(identity), deafened.includes(identity));
    }
  }
  // A call that ended elsewhere may have left this user listed here.
  if (leaveAll.elsewhere()) {
    apiFetch(ctx.serverUrl, "/voice-state/leave-all", {
      method: "POST",
      body: JSON.stringify({ clientId: leaveAll.clientId() }),
    }).catch(() => {});
  }
}

export async function loadMyPermissions(ctx: LoadContext, withRole = true): Promise<void> {
  const value = await getJson(ctx, "/me/permissions");
  if (!isRecord(value)) return;
  const store = storeOf(ctx);
  if (Array.isArray(value.permissions)) {
    store.setMyPermissions(ctx.serverUrl, value.permissions.filter((p): p is string => typeof p === "string"));
  }
  if (withRole && (value.role === "owner" || value.role === "admin" || value.role === "member")) {
    store.setMyRole(ctx.serverUrl, value.role);
  }
}

export async function loadEmojis(ctx: LoadContext): Promise<void> {
  const cached = storeOf(ctx).customEmojis[ctx.serverUrl]?.version;
  const version = cached === undefined || cached === null ? "" : String(cached);
  const value = await getJson(ctx, `/emojis?v=${encodeURIComponent(version)}`);
  if (!isRecord(value) || value.upToDate || value.version === undefined || !Array.isArray(value.emojis)) return;
  storeOf(ctx).setCustomEmojis(ctx.serverUrl, value.version as string | number, value.emojis as never);
}

export async function loadMembers(ctx: LoadContext): Promise<void> {
  const members = membersFromList(await getJson(ctx, "/members"));
  if (!members) return;
  storeOf(ctx).setMembers(ctx.serverUrl, members);
  writeMembersCache(ctx.identityKey, ctx.serverUrl, members);
}

export async function loadReadState(ctx: LoadContext): Promise<Record<string, { unread: boolean; mentionCount: number }> | null> {
  const value = await getJson(ctx, "/me/read-state");
  if (!isRecord(value)) return null;
  const map: Record<string, { unread: boolean; mentionCount: number }> = {};
  for (const [id, entry] of Object.entries(value)) {
    if (!isRecord(entry)) continue;
    const count = Number(entry.mentionCount);
    map[id] = { unread: Boolean(entry.unread), mentionCount: Number.isFinite(count) && count > 0 ? count : 0 };
  }
  return map;
}

/** Fire and forget. */
export function postChannelRead(serverUrl: string, channelId: string): void {
  apiFetchRaw(serverUrl, `/channels/${encodeURIComponent(channelId)}/read`, { method: "POST" }).catch(() => {});
}
