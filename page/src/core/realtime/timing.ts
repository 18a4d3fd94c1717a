// Socket timings in milliseconds; a test page may override any of them through
// `window.__LUMETTA_WS_TIMING__`, read afresh at each use.
export interface WsTiming {
  heartbeatMs: number;
  deadAfterMs: number;
  watchdogMs: number;
  probeTimeoutMs: number;
  backoffBaseMs: number;
  backoffMaxMs: number;
}

export const DEFAULT_WS_TIMING: Readonly<WsTiming> = Object.freeze({
  heartbeatMs: 30_000,
  deadAfterMs: 90_000,
  watchdogMs: 10_000,
  probeTimeoutMs: 8_000,
  backoffBaseMs: 1_000,
  backoffMaxMs: 30_000,
});

declare global {
  // eslint-disable-next-line no-var
  var __LUMETTA_WS_TIMING__: Partial<WsTiming> | undefined;
}

export function wsTiming(): WsTiming {
  const timing = { ...DEFAULT_WS_TIMING };
  const override = globalThis.__LUMETTA_WS_TIMING__;
  if (override && typeof override === "object") {
    for (const key of Object.keys(timing) as (keyof WsTiming)[]) {
      const value = override[key];
      if (typeof value === "number" && Number.isFinite(value) && value >= 0) timing[key] = value;
    }
  }
  return timing;
}

/** Delay before reconnect attempt `attempt` (1, 2, ...), with `random` uniform in [0, 1). */
export function backoffDelay(attempt: number, timing: WsTiming, random: number): number {
  const ceiling = Math.min(timing.backoffMaxMs, timing.backoffBaseMs * 2 ** Math.max(0, attempt - 1));
  return Math.round(ceiling * (0.5 + 0.5 * random));
}

