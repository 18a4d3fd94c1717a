// Pure functions over the store's maps. Each answers its input unchanged when there is
// nothing to change, so selectors keep their identity.
import type { Member, RoleDisplay } from "./types";

export type PresenceMap = Record<string, string>;

export function normalizeRoleDisplay(value: unknown): RoleDisplay {
  return value === "hoist" || value === "cosmetic" ? value : "none";
}

export function mobileMapFromList(list: unknown): Record<string, true> {
  const map: Record<string, true> = {};
  if (!Array.isArray(list)) return map;
  for (const key of list) if (typeof key === "string" && key.length > 0) map[key] = true;
  return map;
}

export function withMobile(map: Record<string, true>, key: string, flag: boolean): Record<string, true> {
  if (flag === (map[key] === true)) return map;
  const next = { ...map };
  if (flag) next[key] = true;
  else delete next[key];
  return next;
}

export function withoutMember(list: Member[], key: string): Member[] | null {
  const index = list.findIndex((member) => member.publicKey === key);
  if (index < 0) return null;
  return list.filter((member) => member.publicKey !== key);
}

// Merges a fetched presence snapshot with live updates that arrived while it was in
// flight: a live status newer than the fetch start wins over the fetched one.
export function seedPresences(
  current: PresenceMap,
  fetched: PresenceMap,
  fetchStartedAt: number,
  liveUpdatedAt: Record<string, number>,
  lastSnapshotAt: number | null,
): PresenceMap {
  if (lastSnapshotAt !== null && fetchStartedAt < lastSnapshotAt) return current;
  const liveSince = (key: string) =>
    Object.hasOwn(liveUpdatedAt, key) && liveUpdatedAt[key]! >= fetchStartedAt && Object.hasOwn(current, key);
  const next: PresenceMap = {};
  for (const [key, status] of Object.entries(fetched)) next[key] = liveSince(key) ? current[key]! : status;
  for (const key of Object.keys(liveUpdatedAt)) {
    if (!Object.hasOwn(fetched, key) && liveSince(key)) next[key] = current[key]!;
  }
  return next;
}
