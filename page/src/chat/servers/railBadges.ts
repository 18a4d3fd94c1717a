// What the server rail shows on each bubble: initials, badge and tooltip.
import type { ReadStateEntry } from "../../core/store/appStore";
import type { ServerEntry } from "../../identity";

export const countText = (count: number) => (count > 99 ? "99+" : String(count));

export function serverInitials(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => [...word][0]!.toUpperCase())
    .join("");
}

export type ServerBadge = { kind: "mentions"; count: number } | { kind: "unread" } | null;

export function serverBadge(
  entry: Pick<ServerEntry, "pending" | "kicked">,
  isActive: boolean,
  readState: Record<string, ReadStateEntry> | undefined,
  isMuted: (channelId: string) => boolean,
): ServerBadge {
  if (isActive || entry.pending || entry.kicked || !readState) return null;
  const entries = Object.entries(readState);
  const mentions = entries.reduce((sum, [, state]) => sum + Math.max(0, state.mentionCount || 0), 0);
  if (mentions > 0) return { kind: "mentions", count: mentions };
  return entries.some(([id, state]) => state.unread && !isMuted(id)) ? { kind: "unread" } : null;
}

export function serverTooltip(entry: Pick<ServerEntry, "name" | "pending" | "kicked">, badge: ServerBadge): string {
  let text = entry.name;
  if (entry.kicked) text += " (removed)";
  else if (entry.pending) text += " (pending)";
  if (badge?.kind === "mentions") text += ` · ${badge.count} ${badge.count === 1 ? "mention" : "mentions"}`;
  else if (badge?.kind === "unread") text += " · unread messages";
  return text;
}

/** The direct-message button's count: incoming friend requests of all servers and DM unread counts. */
export function directMessageBadge(requests: Record<string, readonly unknown[]>, unread: Record<string, number>): number {
  const requestCount = Object.values(requests).reduce((sum, list) => sum + list.length, 0);
  return requestCount + Object.values(unread).reduce((sum, count) => sum + Math.max(0, count || 0), 0);
}

/** The list after a drag from one bubble onto another. */
export function movedServers<T>(list: readonly T[], from: number, to: number): T[] {
  if (from === to || from < 0 || to < 0 || from >= list.length || to >= list.length) return [...list];
  const next = [...list];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved!);
  return next;
}
