// The cached structure of a server, shown before any request returns. Malformed entries are
// treated as absent.
import { hydrateCache, parseCachedJson, writeCache } from "../../core/cache/kvCache";
import type { Channel, ChannelGroup, Member } from "../../core/store/appStore";

export const channelsCacheKey = (identityKey: string, serverUrl: string) => `channels-cache:${identityKey}:${serverUrl}`;
export const membersCacheKey = (identityKey: string, serverUrl: string) => `members-cache:${identityKey}:${serverUrl}`;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export function writeChannelsCache(identityKey: string, serverUrl: string, channels: Channel[], channelGroups: ChannelGroup[]) {
  writeCache(channelsCacheKey(identityKey, serverUrl), JSON.stringify({ channels, channelGroups }));
}

export async function readChannelsCache(
  identityKey: string,
  serverUrl: string,
): Promise<{ channels: Channel[]; channelGroups: ChannelGroup[] } | null> {
  const value = parseCachedJson(await hydrateCache(channelsCacheKey(identityKey, serverUrl)));
  if (!isRecord(value)) return null;
  const channels = Array.isArray(value.channels) ? value.channels.filter((c) => isRecord(c) && c.id !== undefined) : [];
  const channelGroups = Array.isArray(value.channelGroups) ? value.channelGroups.filter((g) => isRecord(g) && g.id !== undefined) : [];
  return { channels: channels as Channel[], channelGroups: channelGroups as ChannelGroup[] };
}

export function writeMembersCache(identityKey: string, serverUrl: string, members: Member[]) {
  writeCache(membersCacheKey(identityKey, serverUrl), JSON.stringify(members));
}

export async function readMembersCache(identityKey: string, serverUrl: string): Promise<Member[] | null> {
  const value = parseCachedJson(await hydrateCache(membersCacheKey(identityKey, serverUrl)));
  if (!Array.isArray(value)) return null;
  return value.filter((m): m is Member => isRecord(m) && typeof m.publicKey === "string");
}
