import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { createJournal, type JournalClient, type JournalEntry } from "./createJournal";
import { installPageHooks } from "./pageHooks";

// The hooks stay for the page's life, so they are installed once on this file's window;
// each test reads what its own actions added.
let entries: JournalEntry[] = [];
let inner: JournalClient;
let innerLog: JournalClient["log"];
const flush = vi.fn(async () => undefined);
const originalWarn = vi.fn();
const originalError = vi.fn();
const saved = { warn: console.warn, error: console.error };
let observerCallback: ((list: { getEntries(): { duration: number }[] }) => void) | null = null;
let devices: { kind: string; label: string }[] = [];
const connection = Object.assign(new EventTarget(), { type: "wifi", effectiveType: "4g", rtt: 50, downlink: 9.5 });
const mediaDevices = Object.assign(new EventTarget(), { enumerateDevices: async () => devices });

const client: JournalClient = {
  log: (...args) => innerLog(...args),
  debug: (ev, d) => client.log("debug", ev, d),
  info: (ev, d) => client.log("info", ev, d),
  warn: (ev, d) => client.log("warn", ev, d),
  error: (ev, d) => client.log("error", ev, d),
  flush,
  recent: () => inner.recent(),
};

const events = (name: string) => entries.filter((e) => e.ev === name);

beforeAll(() => {
  vi.useFakeTimers();
  console.warn = originalWarn;
  console.error = originalError;
  inner = createJournal({ maxPerWindow: 10_000 });
  innerLog = (level, ev, data) => {
    inner.log(level, ev, data);
    entries = inner.recent();
  };
  Object.defineProperty(navigator, "connection", { configurable: true, value: connection });
  Object.defineProperty(navigator, "mediaDevices", { configurable: true, value: mediaDevices });
  Object.defineProperty(performance, "memory", {
    configurable: true,
    value: { usedJSHeapSize: 50 * 1_048_576 + 300_000, jsHeapSizeLimit: 4096 * 1_048_576 },
  });
  class FakeObserver {
    static supportedEntryTypes = ["longtask"];
    constructor(callback: typeof observerCallback) {
      observerCallback = callback;
    }
    observe() {}
  }
  Object.defineProperty(window, "PerformanceObserver", { configurable: true, value: FakeObserver });
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
  installPageHooks(client, window);
});

afterAll(() => {
  console.warn = saved.warn;
  console.error = saved.error;
  vi.useRealTimers();
});

beforeEach(() => {
  originalWarn.mockClear();
  originalError.mockClear();
  flush.mockClear();
});

describe("page hooks", () => {
  it("records the page load and the network at install", () => {
    expect(events("app.page_load")[0]!.d).toEqual({ visibility: document.visibilityState, online: navigator.onLine });
    expect(events("net.connection")[0]!.d).toEqual({ type: "wifi", effectiveType: "4g", rttMs: 50, downlinkMbps: 9.5 });
    connection.dispatchEvent(new Event("change"));
    expect(events("net.connection")).toHaveLength(2);
  });

  it("records uncaught script errors but not failed resource loads", () => {
    const error = new Error("failed at ?token=abc");
    window.dispatchEvent(
      new ErrorEvent("error", { error, message: "Uncaught Error: Bearer xyz", filename: "lumetta://localhost/_app/a.js", lineno: 3, colno: 9 }),
    );
    window.dispatchEvent(new Event("error"));
    const logged = events("js.error");
    expect(logged).toHaveLength(1);
    expect(logged[0]).toMatchObject({
      lvl: "error",
      d: { name: "Error", message: "Uncaught Error: Bearer [redacted]", source: "lumetta://localhost/_app/a.js", line: 3, col: 9 },
    });
  });

  it("records unhandled rejections", () => {
    const event = Object.assign(new Event("unhandledrejection"), { reason: { name: "AbortError", code: 20 } });
    window.dispatchEvent(event);
    expect(events("js.unhandled_rejection").at(-1)!.d).toEqual({ name: "AbortError", code: 20 });
  });

  it("logs console warnings and errors, then always calls the console", () => {
    console.warn("careful", { sessionToken: "s", n: 1 }, new TypeError("boom"), undefined);
    console.error("x ".repeat(300));
    expect(events("console.warn").at(-1)!.d).toEqual({ msg: 'careful {"sessionToken":"[redacted]","n":1} TypeError: boom undefined' });
    expect((events("console.error").at(-1)!.d!.msg as string).length).toBe(501);
    expect(originalWarn).toHaveBeenCalledWith("careful", { sessionToken: "s", n: 1 }, expect.any(TypeError), undefined);
    expect(originalError).toHaveBeenCalledTimes(1);
  });

  it("does not log console calls made while logging, and survives a failing log", () => {
    const before = entries.length;
    innerLog = (level, ev, data) => {
      console.error("from inside the journal");
      inner.log(level, ev, data);
      entries = inner.recent();
    };
    console.warn("outer");
    expect(entries.slice(before).map((e) => e.ev)).toEqual(["console.warn"]);
    expect(originalError).toHaveBeenCalledWith("from inside the journal");
    innerLog = () => {
      throw new Error("journal broke");
    };
    expect(() => console.error("still works")).not.toThrow();
    expect(originalError).toHaveBeenLastCalledWith("still works");
    innerLog = (level, ev, data) => {
      inner.log(level, ev, data);
      entries = inner.recent();
    };
  });

  it("records visibility, focus, network and page hide, flushing on hide", () => {
    document.dispatchEvent(new Event("visibilitychange"));
    window.dispatchEvent(new Event("focus"));
    window.dispatchEvent(new Event("blur"));
    window.dispatchEvent(new Event("offline"));
    window.dispatchEvent(new Event("online"));
    window.dispatchEvent(new Event("pagehide"));
    expect(entries.slice(-6).map((e) => [e.lvl, e.ev])).toEqual([
      ["info", "app.visibility"],
      ["debug", "app.focus"],
      ["debug", "app.blur"],
      ["warn", "net.offline"],
      ["info", "net.online"],
      ["info", "app.pagehide"],
    ]);
    expect(flush).toHaveBeenCalledTimes(1);
  });

  it("counts media devices on change", async () => {
    devices = [
      { kind: "audioinput", label: "Mic" },
      { kind: "audioinput", label: "Headset" },
      { kind: "audiooutput", label: "Speakers" },
    ];
    mediaDevices.dispatchEvent(new Event("devicechange"));
    await vi.advanceTimersByTimeAsync(0);
    expect(events("media.devicechange").at(-1)!.d).toEqual({ audioinput: 2, audiooutput: 1, videoinput: 0 });
  });

  it("reports long tasks, freezes and memory every 30 s", async () => {
    observerCallback!({ getEntries: () => [{ duration: 1200.4 }, { duration: 60.2 }] });
    expect(events("app.freeze").at(-1)!.d).toEqual({ ms: 1200 });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(events("app.longtasks").at(-1)!.d).toEqual({ count: 2, totalMs: 1261, maxMs: 1200 });
    expect(events("app.mem").at(-1)!.d).toEqual({ jsHeapMb: 50, jsHeapLimitMb: 4096 });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(events("app.longtasks")).toHaveLength(1);
  });

  it("records the context once, 3 s after install, with device labels", async () => {
    // The 30 s reports above already ran past 3 s, with the devices of the test before.
    const context = events("app.context");
    expect(context).toHaveLength(1);
    expect(context[0]!.d).toMatchObject({
      userAgent: navigator.userAgent,
      cores: navigator.hardwareConcurrency,
      screen: { w: screen.width, h: screen.height, dpr: window.devicePixelRatio },
      devices: { audioinput: ["Mic", "Headset"], audiooutput: 1, videoinput: [] },
    });
  });
});
