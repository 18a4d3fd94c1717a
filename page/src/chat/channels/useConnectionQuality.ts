// Measures the round-trip time to the server: the first answer after start is discarded,
// then one at once and one every 30 s, each aborted after 5 s; a failure clears the value, and
// so does a lost live connection, after which the measuring starts afresh once it is back.
import { useEffect, useRef, useState } from "react";
import { useServerReachable } from "../../core/realtime";
import { smoothedLatency } from "./connectionQuality";

export const PROBE_TIMEOUT_MS = 5_000;
export const PROBE_INTERVAL_MS = 30_000;

async function measure(serverUrl: string, now: () => number): Promise<number | null> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), PROBE_TIMEOUT_MS);
  const start = now();
  try {
    await fetch(serverUrl, { cache: "no-store", signal: controller.signal });
    return Math.round(now() - start);
  } catch {
    return null;
  } finally {
    clearTimeout(timer);
  }
}

const monotonicNow = () => performance.now();

export function useConnectionQuality(serverUrl: string | null, clock: () => number = monotonicNow): number | null {
  const [latency, setLatency] = useState<number | null>(null);
  const latestClock = useRef(clock);
  latestClock.current = clock;
  const reachable = useServerReachable(serverUrl);
  useEffect(() => {
    const now = () => latestClock.current();
    setLatency(null);
    if (!serverUrl || !reachable) return;
    let live = true;
    let kept: number | null = null;
    const probe = async () => {
      const measured = await measure(serverUrl, now);
      if (!live) return;
      kept = measured === null ? null : smoothedLatency(kept, measured);
      setLatency(kept);
    };
    let timer: ReturnType<typeof setInterval> | null = null;
    void (async () => {
      // The first request also pays for the connection set-up.
      await measure(serverUrl, now);
      if (!live) return;
      await probe();
      if (live) timer = setInterval(() => void probe(), PROBE_INTERVAL_MS);
    })();
    return () => {
      live = false;
      if (timer) clearInterval(timer);
    };
  }, [serverUrl, reachable]);
  return latency;
}
