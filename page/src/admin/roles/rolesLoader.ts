// Runs a load once per key: concurrent callers share the run, success is kept for the page's
// lifetime, and failures wait 2 s, 4 s, 8 s … up to 60 s before the next caller may try again.
export const RETRY_BASE_MS = 2_000;
export const RETRY_MAX_MS = 60_000;

interface LoadState {
  loaded: boolean;
  inFlight: Promise<void> | null;
  failures: number;
  retryAt: number;
}

export function createLoader(now: () => number = Date.now) {
  const states = new Map<string, LoadState>();
  return {
    ensureLoaded(key: string, run: () => Promise<void>): Promise<void> {
      let state = states.get(key);
      if (!state) {
        state = { loaded: false, inFlight: null, failures: 0, retryAt: 0 };
        states.set(key, state);
      }
      if (state.inFlight) return state.inFlight;
      if (state.loaded || now() < state.retryAt) return Promise.resolve();
      const current = state;
      current.inFlight = run().then(
        () => {
          current.loaded = true;
          current.failures = 0;
          current.inFlight = null;
        },
        () => {
          current.failures += 1;
          current.retryAt = now() + Math.min(RETRY_BASE_MS * 2 ** (current.failures - 1), RETRY_MAX_MS);
          current.inFlight = null;
        },
      );
      return current.inFlight;
    },
  };
}

export const rolesLoader = createLoader();
