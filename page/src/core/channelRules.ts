// Rules over a server's channels and groups: what a channel allows, which channels the list
// shows and in what order, and how the channel keys step through them.
import type { Channel, ChannelGroup } from "./store/appStore";

export type ChannelKind = Channel["type"];
export type ChannelAccess = NonNullable<Channel["access"]>;

export const CHANNEL_KIND_LABELS: Record<ChannelKind, string> = {
  text: "Text",
  voice: "Voice",
  canvas: "Canvas",
  embed: "Web Page",
  watch: "Watch Together",
};

export const accessOf = (channel: Pick<Channel, "access">): ChannelAccess => channel.access ?? "full";

export const canPostIn = (channel: Pick<Channel, "type" | "access">): boolean =>
  channel.type === "text" && accessOf(channel) === "full";

export const canJoinVoice = (channel: Pick<Channel, "type" | "access">): boolean =>
  channel.type === "voice" && accessOf(channel) === "full";

/** The access mark's label, or null for a channel with full access. */
export function accessLabel(channel: Pick<Channel, "type" | "access">): string | null {
  const access = accessOf(channel);
  if (access === "full") return null;
  if (channel.type !== "text") return "View only";
  return access === "react" ? "Read only, reactions allowed" : "Read only";
}

export const sameId = (a: unknown, b: unknown) => a !== null && a !== undefined && String(a) === String(b);

const byPosition = <T extends { position: number }>(a: T, b: T) => (a.position ?? 0) - (b.position ?? 0);

export interface ListedGroup {
  group: ChannelGroup;
  collapsed: boolean;
  // Empty while collapsed.
  channels: Channel[];
}

export interface ListOptions {
  collapsedGroupIds?: readonly string[];
  hideMuted?: boolean;
  isMuted?: (channelId: string) => boolean;
  selectedId?: string | null;
}

function shownChannels(channels: readonly Channel[], group: ChannelGroup, options: ListOptions): Channel[] {
  return channels
    .filter((channel) => sameId(channel.groupId, group.id))
    .filter(
      (channel) =>
        !options.hideMuted || !options.isMuted?.(String(channel.id)) || sameId(channel.id, options.selectedId),
    )
    .sort(byPosition);
}

/** Groups in position order with the channels shown under each; channels of unknown groups are left out. */
export function listedGroups(channels: readonly Channel[], groups: readonly ChannelGroup[], options: ListOptions = {}): ListedGroup[] {
  const collapsed = new Set((options.collapsedGroupIds ?? []).map(String));
  return [...groups].sort(byPosition).map((group) => {
    const isCollapsed = collapsed.has(String(group.id));
    return { group, collapsed: isCollapsed, channels: isCollapsed ? [] : shownChannels(channels, group, options) };
  });
}

/** The channels the keys step through: shown text channels of expanded groups, in list order. */
export function navigableChannels(channels: readonly Channel[], groups: readonly ChannelGroup[], options: ListOptions = {}): Channel[] {
  return listedGroups(channels, groups, options).flatMap((entry) => entry.channels.filter((c) => c.type === "text"));
}

/** The channel one step away (wrapping), or the first when the selection is not among them. */
export function stepChannel(list: readonly Channel[], selectedId: string | null, delta: number): Channel | null {
  if (list.length === 0) return null;
  const index = list.findIndex((channel) => sameId(channel.id, selectedId));
  if (index < 0) return list[0]!;
  return list[(((index + delta) % list.length) + list.length) % list.length]!;
}

/** The first unread, unmuted channel after the selected one, wrapping around; null when none. */
export function nextUnreadChannel(
  list: readonly Channel[],
  selectedId: string | null,
  isUnread: (channelId: string) => boolean,
  isMuted: (channelId: string) => boolean,
): Channel | null {
  const start = list.findIndex((channel) => sameId(channel.id, selectedId));
  for (let step = 1; step <= list.length; step += 1) {
    const channel = list[(start + step + list.length) % list.length]!;
    if (start >= 0 && step === list.length) break;
    const id = String(channel.id);
    if (isUnread(id) && !isMuted(id)) return channel;
  }
  return null;
}

/** Whether a channel can be reached at all: its group must be listed. */
export function isReachable(channel: Channel, groups: readonly ChannelGroup[]): boolean {
  return groups.some((group) => sameId(group.id, channel.groupId));
}

// The example address in an embed channel's address field.
export const EMBED_PLACEHOLDER = "https://map.example.com/live";
