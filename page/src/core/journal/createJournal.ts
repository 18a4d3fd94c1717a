// A small logger that stamps, rate-limits, cleans and batches entries for one sink.
import { sanitize } from "./redact";

export type JournalLevel = "debug" | "info" | "warn" | "error";

export interface JournalEntry {
  t: number;
  lvl: JournalLevel;
  ev: string;
  d?: Record<string, unknown>;
}

export interface JournalOptions {
  now?: () => number;
  flushMs?: number;
  maxBatch?: number;
  ringSize?: number;
  maxPerWindow?: number;
  windowMs?: number;
  maxPending?: number;
  send?: (batch: JournalEntry[]) => Promise<unknown>;
}

export interface JournalClient {
  log(level: JournalLevel, ev: string, data?: unknown): void;
  debug(ev: string, data?: unknown): void;
  info(ev: string, data?: unknown): void;
  warn(ev: string, data?: unknown): void;
  error(ev: string, data?: unknown): void;
  flush(): Promise<void>;
  recent(): JournalEntry[];
}

const LEVEL_ORDER: Record<JournalLevel, number> = { debug: 0, info: 1, warn: 2, error: 3 };

interface RateWindow {
  start: number;
  count: number;
  suppressed: number;
}

export function createJournal(options: JournalOptions = {}): JournalClient {
  const now = options.now ?? (() => Date.now());
  const flushMs = options.flushMs ?? 1000;
  const maxBatch = options.maxBatch ?? 100;
  const ringSize = options.ringSize ?? 300;
  const maxPerWindow = options.maxPerWindow ?? 40;
  const windowMs = options.windowMs ?? 10_000;
  const maxPending = options.maxPending ?? 500;
  const send = options.send;

  let ring: JournalEntry[] = [];
  let pending: JournalEntry[] = [];
  let dropped = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let inFlight: Promise<void> | null = null;
  const windows = new Map<string, RateWindow>();

  function schedule(delay: number) {
    // A set timer is never brought forward: a later warning waits for it.
    if (timer !== null) return;
    timer = setTimeout(() => {
      timer = null;
      void flush();
    }, delay);
  }

  function push(entry: JournalEntry) {
    ring.push(entry);
    if (ring.length > ringSize) ring = ring.slice(-ringSize);
    if (!send) return;
    pending.push(entry);
    if (pending.length > maxPending) {
      const surplus = pending.length - maxPending;
      pending = pending.slice(surplus);
      dropped += surplus;
    }
    const urgent = pending.length >= maxBatch || LEVEL_ORDER[entry.lvl] >= LEVEL_ORDER.warn;
    schedule(urgent ? 0 : flushMs);
  }

  function log(level: JournalLevel, ev: string, data?: unknown) {
    const t = now();
    const window = windows.get(ev);
    if (!window || t - window.start >= windowMs) {
      if (window && window.suppressed > 0) {
        push({ t, lvl: "warn", ev: "journal.suppressed", d: { ev, n: window.suppressed } });
      }
      windows.set(ev, { start: t, count: 1, suppressed: 0 });
    } else if (window.count >= maxPerWindow) {
      window.suppressed += 1;
      return;
    } else {
      window.count += 1;
    }
    const entry: JournalEntry = { t, lvl: level, ev };
    if (data !== undefined) {
      const clean = sanitize(data);
      if (clean === undefined) entry.d = {};
      else if (typeof clean === "object" && clean !== null && !Array.isArray(clean)) {
        entry.d = clean as Record<string, unknown>;
      } else entry.d = { value: clean };
    }
    push(entry);
  }

  async function flush(): Promise<void> {
    if (!send) return;
    if (inFlight) {
      await inFlight;
      return flush();
    }
    if (pending.length === 0) return;
    const batch = pending.slice(0, maxBatch);
    pending = pending.slice(batch.length);
    // A lost batch also loses the count its notice carried, so that count comes back
    // with the batch's own entries: the next notice still tells every loss.
    const carried = dropped;
    if (dropped > 0) {
      batch.unshift({ t: now(), lvl: "warn", ev: "journal.dropped", d: { n: dropped } });
      dropped = 0;
    }
    const current = (async () => {
      try {
        await send(batch);
      } catch {
        // Not retried: the next batch says how many were lost.
        dropped += batch.length + carried;
      }
    })();
    inFlight = current;
    await current;
    if (inFlight === current) inFlight = null;
    if (pending.length > 0) await flush();
  }

  return {
    log,
    debug: (ev, data) => log("debug", ev, data),
    info: (ev, data) => log("info", ev, data),
    warn: (ev, data) => log("warn", ev, data),
    error: (ev, data) => log("error", ev, data),
    flush,
    recent: () => ring.slice(),
  };
}
