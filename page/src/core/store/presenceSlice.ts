// Presence of users by public key, merged from snapshots and live updates.
import { seedPresences, withMobile, type PresenceMap } from "./helpers";
import { change, putKey, type Slice } from "./sliceTools";

export interface PresenceSlice {
  presences: PresenceMap;
  mobilePresence: Record<string, true>;

  setPresence(publicKey: string, status: string): void;
  setPresences(map: PresenceMap): void;
  seedPresences(fetched: PresenceMap, fetchStartedAt: number): void;
  setMobilePresence(publicKey: string, mobile: boolean): void;
  setMobilePresenceMap(map: Record<string, true>): void;
}

export const createPresenceSlice: Slice<PresenceSlice> = (set) => {
  // Times of live updates per key and of the last snapshot; they decide which side of a
  // fetch that raced with live events wins.
  let liveUpdatedAt: Record<string, number> = {};
  let lastSnapshotAt: number | null = null;

  return {
    presences: {},
    mobilePresence: {},

    setPresence: (publicKey, status) => {
      liveUpdatedAt = { ...liveUpdatedAt, [publicKey]: Date.now() };
      set((s) => change(s, "presences", putKey(s.presences, publicKey, status)));
    },
    setPresences: (map) => {
      liveUpdatedAt = {};
      lastSnapshotAt = Date.now();
      set((s) => change(s, "presences", { ...map }));
    },
    seedPresences: (fetched, fetchStartedAt) =>
      set((s) => change(s, "presences", seedPresences(s.presences, fetched, fetchStartedAt, liveUpdatedAt, lastSnapshotAt))),
    setMobilePresence: (publicKey, mobile) =>
      set((s) => change(s, "mobilePresence", withMobile(s.mobilePresence, publicKey, mobile))),
    setMobilePresenceMap: (map) => set((s) => change(s, "mobilePresence", map)),
  };
};
