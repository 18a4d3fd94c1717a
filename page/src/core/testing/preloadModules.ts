// Code the page loads on first use (lazy views, the emoji data, the host bridge's halves) can take
// longer than a test's short wait on a busy machine. Loading it before the file's tests run makes
// the page's own import resolve at once, so the tests wait only for what they are about.
import { beforeAll } from "vitest";

export function preloadModules(...loads: Array<() => Promise<unknown>>): void {
  beforeAll(async () => {
    await Promise.all(loads.map((load) => load()));
  }, 60_000);
}

/** The host bridge's call and event halves, which it loads on the first host call. */
export const hostBridgeModules = [() => import("../hostInvoke"), () => import("../hostEvents")] as const;
