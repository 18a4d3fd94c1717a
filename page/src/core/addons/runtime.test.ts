import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { validateAddon, type Addon } from "./manifest";
import { themeManifest } from "./testFixtures";

type Runtime = typeof import("./runtime");
type Store = typeof import("./store");

function theme(id: string): Addon {
  const result = validateAddon(themeManifest({ id, name: id }));
  if (!result.ok) throw new Error(result.errors.join("; "));
  return result.addon;
}

async function fresh(): Promise<{ runtime: Runtime; store: Store }> {
  vi.resetModules();
  return { runtime: await import("./runtime"), store: await import("./store") };
}

function recordingHandler(failing: Set<string> = new Set()) {
  const applied: string[] = [];
  return {
    applied,
    handler: {
      kind: "theme",
      apply: vi.fn((addon: Addon) => {
        if (failing.has(addon.id)) throw new Error(`${addon.id} is broken`);
        applied.push(addon.id);
      }),
      clear: vi.fn(),
    },
  };
}

let stops: (() => void)[] = [];

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
  stops = [];
});

afterEach(() => {
  for (const stop of stops) stop();
  vi.useRealTimers();
});

describe("startExtensions", () => {
  it("applies the enabled add-on and re-applies after every change", async () => {
    const { runtime, store } = await fresh();
    store.installAddon(theme("acme.one"), { enable: true });
    const { handler, applied } = recordingHandler();
    runtime.registerKind(handler);
    stops.push(runtime.startExtensions({ search: "" }));
    expect(applied).toEqual(["acme.one"]);
    store.installAddon(theme("acme.two"), { enable: true });
    expect(applied).toEqual(["acme.one", "acme.two"]);
    expect(handler.clear).toHaveBeenCalledTimes(2);
  });

  it("a second start does nothing until the first is stopped", async () => {
    const { runtime } = await fresh();
    const { handler } = recordingHandler();
    runtime.registerKind(handler);
    const stop = runtime.startExtensions({ search: "" });
    runtime.startExtensions({ search: "" })();
    expect(handler.clear).toHaveBeenCalledTimes(1);
    stop();
    stops.push(runtime.startExtensions({ search: "" }));
    expect(handler.clear).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["?safe-mode", "url"],
    ["?x=1&safe-mode=1", "url"],
    ["safe-mode", "url"],
    ["?safe-mode&x", "url"],
    ["?safe-modes", null],
    ["?unsafe-mode", null],
  ])("address %s gives safe mode %s", async (search, reason) => {
    const { runtime, store } = await fresh();
    store.installAddon(theme("acme.one"), { enable: true });
    const { handler, applied } = recordingHandler();
    runtime.registerKind(handler);
    stops.push(runtime.startExtensions({ search }));
    expect(runtime.getSafeModeReason()).toBe(reason);
    expect(applied).toEqual(reason ? [] : ["acme.one"]);
  });
});

describe("crash guard", () => {
  it("starts in safe mode after a start that never finished applying", async () => {
    let { runtime, store } = await fresh();
    store.installAddon(theme("acme.one"), { enable: true });
    runtime.registerKind(recordingHandler().handler);
    runtime.startExtensions({ search: "", now: () => 1234 });
    expect(localStorage.getItem("lumetta-extensions-applying")).toBe("1234");
    // The page dies here: no timer, no page-hide, no stop.

    ({ runtime, store } = await fresh());
    const { handler, applied } = recordingHandler();
    runtime.registerKind(handler);
    const safeModeChanged = vi.fn();
    runtime.subscribeSafeMode(safeModeChanged);
    stops.push(runtime.startExtensions({ search: "" }));
    expect(runtime.getSafeModeReason()).toBe("crashed");
    expect(localStorage.getItem("lumetta-extensions-safe")).toBe("crashed");
    expect(localStorage.getItem("lumetta-extensions-applying")).toBeNull();
    expect(safeModeChanged).toHaveBeenCalled();
    expect(applied).toEqual([]);
  });

  it.each([
    ["the guard time passed", (runtime: Runtime) => (runtime.startExtensions({ search: "" }), vi.advanceTimersByTime(4000))],
    ["the page was hidden", (runtime: Runtime) => (runtime.startExtensions({ search: "" }), window.dispatchEvent(new Event("pagehide")))],
    ["it was stopped", (runtime: Runtime) => runtime.startExtensions({ search: "" })()],
  ])("does not count a start as a crash when %s", async (_what, finish) => {
    let { runtime } = await fresh();
    finish(runtime);
    expect(localStorage.getItem("lumetta-extensions-applying")).toBeNull();
    ({ runtime } = await fresh());
    stops.push(runtime.startExtensions({ search: "" }));
    expect(runtime.getSafeModeReason()).toBeNull();
  });

  it("keeps the guard until the guard time has passed", async () => {
    const { runtime } = await fresh();
    stops.push(runtime.startExtensions({ search: "", guardMs: 4000 }));
    vi.advanceTimersByTime(3999);
    expect(localStorage.getItem("lumetta-extensions-applying")).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(localStorage.getItem("lumetta-extensions-applying")).toBeNull();
  });

  it("sets no guard while in safe mode and keeps a chosen reason", async () => {
    localStorage.setItem("lumetta-extensions-safe", "chosen");
    localStorage.setItem("lumetta-extensions-applying", "1");
    const { runtime } = await fresh();
    stops.push(runtime.startExtensions({ search: "" }));
    expect(runtime.getSafeModeReason()).toBe("chosen");
    expect(localStorage.getItem("lumetta-extensions-applying")).toBeNull();
  });
});

describe("setSafeMode", () => {
  it("switches every add-on off and back on, dropping the address reason", async () => {
    const { runtime, store } = await fresh();
    store.installAddon(theme("acme.one"), { enable: true });
    const { handler, applied } = recordingHandler();
    runtime.registerKind(handler);
    stops.push(runtime.startExtensions({ search: "?safe-mode" }));
    runtime.setSafeMode(true);
    expect(runtime.getSafeModeReason()).toBe("chosen");
    expect(applied).toEqual([]);
    runtime.setSafeMode(false);
    expect(runtime.getSafeModeReason()).toBeNull();
    expect(localStorage.getItem("lumetta-extensions-safe")).toBeNull();
    expect(applied).toEqual(["acme.one"]);
  });
});

describe("apply errors", () => {
  it("switches a failing add-on off, lists it and keeps the list through the inner run", async () => {
    const { runtime, store } = await fresh();
    store.installAddon(theme("acme.bad"), { enable: true });
    const { handler } = recordingHandler(new Set(["acme.bad"]));
    runtime.registerKind(handler);
    const errorsChanged = vi.fn();
    runtime.subscribeApplyErrors(errorsChanged);
    stops.push(runtime.startExtensions({ search: "" }));
    expect(runtime.getApplyErrors()).toEqual([{ id: "acme.bad", message: "acme.bad is broken" }]);
    expect(store.getInstalled()[0].enabled).toBe(false);
    expect(errorsChanged).toHaveBeenCalled();
    // A run started by anything else begins afresh.
    store.installAddon(theme("acme.good"), { enable: true });
    expect(runtime.getApplyErrors()).toEqual([]);
  });

  it("uses the fallback message for an error without one", async () => {
    const { runtime, store } = await fresh();
    store.installAddon(theme("acme.bad"), { enable: true });
    runtime.registerKind({
      kind: "theme",
      apply: () => {
        throw "nope";
      },
      clear: () => {
        throw new Error("clear fails too");
      },
    });
    stops.push(runtime.startExtensions({ search: "" }));
    expect(runtime.getApplyErrors()).toEqual([{ id: "acme.bad", message: "It could not be applied" }]);
  });

  it("still lists the failure when switching it off cannot be saved", async () => {
    const { runtime, store } = await fresh();
    store.installAddon(theme("acme.bad"), { enable: true });
    runtime.registerKind(recordingHandler(new Set(["acme.bad"])).handler);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    stops.push(runtime.startExtensions({ search: "" }));
    expect(runtime.getApplyErrors()).toEqual([{ id: "acme.bad", message: "acme.bad is broken" }]);
  });
});
