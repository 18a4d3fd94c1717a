import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createJournal, type JournalEntry } from "./createJournal";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_700_000_000_000);
});
afterEach(() => vi.useRealTimers());

// A sink whose sends settle only when the test says so; it also tracks overlap.
function controlledSink() {
  const batches: JournalEntry[][] = [];
  const waiting: { resolve: () => void; reject: (e: unknown) => void }[] = [];
  let inFlight = 0;
  let maxInFlight = 0;
  const send = vi.fn((batch: JournalEntry[]) => {
    batches.push(batch);
    inFlight += 1;
    maxInFlight = Math.max(maxInFlight, inFlight);
    return new Promise<void>((resolve, reject) => {
      waiting.push({
        resolve: () => {
          inFlight -= 1;
          resolve();
        },
        reject: (e) => {
          inFlight -= 1;
          reject(e);
        },
      });
    });
  });
  return {
    send,
    batches,
    get maxInFlight() {
      return maxInFlight;
    },
    async settleNext(ok = true) {
      const next = waiting.shift();
      if (!next) throw new Error("no send waiting");
      if (ok) next.resolve();
      else next.reject("journal is not running");
      await vi.advanceTimersByTimeAsync(0);
    },
    pendingSends: () => waiting.length,
  };
}

describe("log", () => {
  it("shapes data: none, null, a string, an array, an object", () => {
    const j = createJournal();
    j.info("a");
    j.info("b", null);
    j.info("c", "text");
    j.info("d", [1, 2]);
    j.info("e", { x: 1, token: "t" });
    expect(j.recent().map((e) => e.d)).toEqual([
      undefined,
      {},
      { value: "text" },
      { value: [1, 2] },
      { x: 1, token: "[redacted]" },
    ]);
    expect("d" in j.recent()[0]!).toBe(false);
    expect(j.recent()[0]).toEqual({ t: 1_700_000_000_000, lvl: "info", ev: "a" });
  });

  it("keeps 40 per name per window and reports the rest when the name comes back", () => {
    let now = 0;
    const j = createJournal({ now: () => now });
    for (let i = 0; i < 45; i++) {
      now = i * 100;
      j.info("flood", { i });
    }
    j.info("other");
    expect(j.recent().filter((e) => e.ev === "flood")).toHaveLength(40);
    expect(j.recent().some((e) => e.ev === "journal.suppressed")).toBe(false);
    now = 9_999;
    j.info("flood");
    expect(j.recent().filter((e) => e.ev === "flood")).toHaveLength(40);
    now = 10_000;
    j.info("flood", { late: true });
    const tail = j.recent().slice(-2);
    expect(tail[0]).toEqual({ t: 10_000, lvl: "warn", ev: "journal.suppressed", d: { ev: "flood", n: 6 } });
    expect(tail[1]!.d).toEqual({ late: true });
  });

  it("keeps the last 300 entries in memory without a sink and sends nothing", () => {
    const j = createJournal({ maxPerWindow: 10_000 });
    for (let i = 0; i < 450; i++) j.info("e", { i });
    const recent = j.recent();
    expect(recent).toHaveLength(300);
    expect(recent[0]!.d).toEqual({ i: 150 });
    expect(vi.getTimerCount()).toBe(0);
    recent.pop();
    expect(j.recent()).toHaveLength(300);
  });
});

describe("sending", () => {
  it("waits 1 s for ordinary entries and sends warnings at once", async () => {
    const sink = controlledSink();
    const j = createJournal({ send: sink.send });
    j.warn("w");
    await vi.advanceTimersByTimeAsync(0);
    expect(sink.batches.map((b) => b.map((e) => e.ev))).toEqual([["w"]]);
    await sink.settleNext();

    j.info("i");
    j.error("late-warning");
    await vi.advanceTimersByTimeAsync(999);
    expect(sink.batches).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(sink.batches[1]!.map((e) => e.ev)).toEqual(["i", "late-warning"]);
  });

  it("under a flood keeps 500 pending, sends batches of at most 101, one at a time, and counts exactly", async () => {
    const sink = controlledSink();
    let now = 0;
    const j = createJournal({ send: sink.send, now: () => now });
    // 30 names × 50 entries: 40 of each are kept, 10 of each are suppressed.
    for (let round = 0; round < 50; round++) for (let n = 0; n < 30; n++) j.debug(`ev.${n}`, { round });
    expect(j.recent()).toHaveLength(300);
    // The queue filled while the first 1-second timer was set; a full queue does not
    // bring that timer forward.
    await vi.advanceTimersByTimeAsync(999);
    expect(sink.batches).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    // 1200 kept − 500 queued = 700 dropped; the notice leads the first batch.
    expect(sink.batches[0]).toHaveLength(101);
    expect(sink.batches[0]![0]).toMatchObject({ lvl: "warn", ev: "journal.dropped", d: { n: 700 } });
    while (sink.pendingSends() > 0) await sink.settleNext();
    expect(sink.batches.map((b) => b.length)).toEqual([101, 100, 100, 100, 100]);
    expect(sink.batches.flat().filter((e) => e.ev.startsWith("ev."))).toHaveLength(500);
    expect(sink.maxInFlight).toBe(1);

    now = 10_000;
    j.debug("ev.0");
    expect(j.recent().at(-2)).toMatchObject({ ev: "journal.suppressed", d: { ev: "ev.0", n: 10 } });
  });

  it("counts failed batches, their notices included, into the next dropped notice", async () => {
    const sink = controlledSink();
    const j = createJournal({ send: sink.send, maxPerWindow: 10_000 });
    for (let i = 0; i < 600; i++) j.info("e", { i });
    await vi.advanceTimersByTimeAsync(1000);
    await sink.settleNext(false); // 100 overflowed + 101 lost
    await sink.settleNext(false); // 201 + 101 lost
    while (sink.pendingSends() > 0) await sink.settleNext(true);
    const notices = sink.batches.map((b) => (b[0]!.ev === "journal.dropped" ? b[0]!.d!.n : null));
    expect(notices).toEqual([100, 201, 302, null, null]);
    expect(sink.batches.map((b) => b.length)).toEqual([101, 101, 101, 100, 100]);
  });

  it("chains flush calls made while a send is in flight", async () => {
    const sink = controlledSink();
    const j = createJournal({ send: sink.send });
    j.warn("a");
    await vi.advanceTimersByTimeAsync(0);
    j.info("b");
    const first = j.flush();
    const second = j.flush();
    await vi.advanceTimersByTimeAsync(0);
    expect(sink.batches).toHaveLength(1);
    await sink.settleNext();
    expect(sink.batches.map((b) => b.map((e) => e.ev))).toEqual([["a"], ["b"]]);
    await sink.settleNext();
    await Promise.all([first, second]);
    expect(sink.maxInFlight).toBe(1);
  });

  it("a send that throws synchronously counts as failed", async () => {
    const send = vi.fn<(batch: JournalEntry[]) => Promise<unknown>>(() => {
      throw new Error("bridge gone");
    });
    const j = createJournal({ send });
    j.error("x");
    await vi.advanceTimersByTimeAsync(0);
    send.mockImplementation(async () => undefined);
    j.error("y");
    await vi.advanceTimersByTimeAsync(0);
    expect(send.mock.calls[1]![0].map((e) => e.ev)).toEqual(["journal.dropped", "y"]);
  });
});
