import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { HostBridgeObject } from "../hostObject";
import { preloadModules, hostBridgeModules } from "../testing/preloadModules";

preloadModules(...hostBridgeModules);

function fakeHost(invoke: HostBridgeObject["invoke"]): HostBridgeObject {
  return {
    invoke,
    transformCallback: () => 1,
    unregisterCallback: () => undefined,
    metadata: { currentWindow: { label: "main" } },
  };
}

async function loadJournal() {
  vi.resetModules();
  return import("./journal");
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  delete window.__LUMETTA_HOST__;
  delete window.__LUMETTA_JOURNAL_TEST__;
  vi.useRealTimers();
});

describe("the shared journal's sink", () => {
  it("under the host sends each batch with journal_append", async () => {
    const invoke = vi.fn(async () => null);
    window.__LUMETTA_HOST__ = fakeHost(invoke);
    const { journal, journalHasSink } = await loadJournal();
    expect(journalHasSink).toBe(true);
    journal.warn("net.offline", { url: "wss://s/ws?token=abc" });
    await vi.waitFor(() => expect(invoke).toHaveBeenCalled());
    expect(invoke).toHaveBeenCalledWith("journal_append", {
      events: [{ t: expect.any(Number), lvl: "warn", ev: "net.offline", d: { url: "wss://s/ws?token=[redacted]" } }],
    });
  });

  it("in a test page appends the entries to the test array", async () => {
    const collected: unknown[] = [];
    window.__LUMETTA_JOURNAL_TEST__ = collected;
    const { journal, journalHasSink } = await loadJournal();
    expect(journalHasSink).toBe(true);
    journal.info("a");
    journal.error("b");
    await vi.advanceTimersByTimeAsync(1000);
    expect(collected.map((e) => (e as { ev: string }).ev)).toEqual(["a", "b"]);
  });

  it("in a plain browser keeps entries in memory only", async () => {
    const { journal, journalHasSink } = await loadJournal();
    expect(journalHasSink).toBe(false);
    journal.error("x");
    expect(journal.recent()).toHaveLength(1);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("journal status and folder", () => {
  it("answers disabled without the host and without calling it", async () => {
    const { getJournalStatus } = await loadJournal();
    expect(await getJournalStatus()).toEqual({ enabled: false });
  });

  it("passes on the host's status and turns a failure into disabled", async () => {
    const status = { enabled: true, dir: "/j", file: "s.jsonl", previous: null };
    const invoke = vi.fn(async (command: string) => {
      if (command === "journal_status") return status;
      throw "journal is not running";
    });
    window.__LUMETTA_HOST__ = fakeHost(invoke);
    const { getJournalStatus, openJournalFolder } = await loadJournal();
    expect(await getJournalStatus()).toEqual(status);
    await expect(openJournalFolder()).rejects.toBe("journal is not running");
    invoke.mockRejectedValue("bridge failed");
    expect(await getJournalStatus()).toEqual({ enabled: false });
  });
});
