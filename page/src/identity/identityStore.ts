// The identity gate's state: where the load stands, the identity the page holds, and
// whether a logout is under way (from then on nothing is written).
import { create } from "zustand";
import { setCacheIdentity } from "../core/cache/identityScope";
import type { Identity } from "./storage/identityRecord";

export type GatePhase = "loading" | "failed" | "broken" | "onboarding" | "ready";

export interface IdentityState {
  readonly phase: GatePhase;
  readonly identity: Identity | null;
  readonly loggingOut: boolean;
  /** In the "broken" phase: what is wrong with the stored entry. */
  readonly brokenReason: string | null;
}

export interface IdentityActions {
  setPhase(phase: GatePhase): void;
  setIdentity(identity: Identity | null): void;
  setLoggingOut(flag: boolean): void;
  setBroken(reason: string): void;
}

export const initialIdentityState: IdentityState = { phase: "loading", identity: null, loggingOut: false, brokenReason: null };

export const useIdentityStore = create<IdentityState & IdentityActions>()((set) => ({
  ...initialIdentityState,
  setPhase: (phase) => set((state) => (state.phase === phase ? state : { phase })),
  setIdentity: (identity) => set((state) => (state.identity === identity ? state : { identity })),
  setLoggingOut: (loggingOut) => set({ loggingOut }),
  setBroken: (brokenReason) => set({ phase: "broken", brokenReason }),
}));

export const currentIdentity = () => useIdentityStore.getState().identity;

// The page's caches follow the loaded identity; a logout stops every write to them.
useIdentityStore.subscribe((state) => setCacheIdentity(state.loggingOut ? null : (state.identity?.publicKey ?? null)));
