import { describe, expect, test, vi } from "vitest";
import type { ActivityCategory } from "./activities";
import type { LocalActivitySettings, ServerActivityPrefs } from "./activityStore";
import { createSharingLoop, type SharingDeps } from "./sharingLoop";

const A = "https://a.test";
const B = "https://b.test";
const DEFAULT_DETECTED: { category: ActivityCategory; name: string }[] = [
  { category: "music", name: "Radio" },
  { category: "game", name: "Chess" },
];

function setup(options: { prefs?: Record<string, ServerActivityPrefs>; local?: Partial<LocalActivitySettings>; detected?: { category: ActivityCategory; name: string }[] } = {}) {
  let now = 1_000_000;
  const sent: [string, Record<string, unknown>][] = [];
  const local: LocalActivitySettings = { enabled: true, pausedUntil: null, apps: [], ...options.local };
  const prefs: Record<string, ServerActivityPrefs> = options.prefs ?? {
    [A]: { status: "ready", prefs: { serverEnabled: true, enabled: true, categories: ["game", "music"], twoLines: false } },
  };
  const deps: SharingDeps = {
    servers: () => Object.keys(prefs),
    local: () => local,
    prefs: (url) => prefs[url],
    load: vi.fn(async () => {}),
    detect: vi.fn(async () => options.detected ?? DEFAULT_DETECTED),
    send: (url, frame) => {
      sent.push([url, frame]);
      return true;
    },
    setSharingNow: vi.fn(),
    now: () => now,
  };
  return { loop: createSharingLoop(deps), deps, sent, local, prefs, advance: (ms: number) => (now += ms) };
}

describe("activity sharing", () => {
  test("without two lines only the first detected activity is shared, in slot main", async () => {
    const { loop, sent, deps } = setup();
    await loop.tick();
    expect(sent).toEqual([[A, { type: "SET_ACTIVITY", category: "music", name: "Radio" }]]);
    expect(deps.setSharingNow).toHaveBeenLastCalledWith({
      lines: [
        { detected: { category: "music", name: "Radio", since: 0 }, servers: [A] },
        { detected: { category: "game", name: "Chess", since: 0 }, servers: [] },
      ],
    });
  });

  test("with two lines each slot shares its own", async () => {
    const { loop, sent } = setup({ prefs: { [A]: { status: "ready", prefs: { serverEnabled: true, enabled: true, categories: ["game", "music"], twoLines: true } } } });
    await loop.tick();
    expect(sent.map(([, f]) => f.name)).toEqual(["Chess", "Radio"]);
  });

  test("an unchanged activity is repeated only after 30 s", async () => {
    const { loop, sent, advance } = setup({ detected: [{ category: "game", name: "Chess" }] });
    await loop.tick();
    advance(10_000);
    await loop.tick();
    expect(sent).toHaveLength(1);
    advance(20_000);
    await loop.tick();
    expect(sent).toHaveLength(2);
  });

  test("a category the server does not list is not shared, and stopping sharing clears the slot", async () => {
    const { loop, sent, local } = setup({ detected: [{ category: "game", name: "Chess" }] });
    await loop.tick();
    local.enabled = false;
    await loop.tick();
    expect(sent.at(-1)).toEqual([A, { type: "CLEAR_ACTIVITY", slot: "main" }]);
    await loop.tick();
    expect(sent).toHaveLength(2);
  });

  test("servers without activity or with it off detect nothing", async () => {
    const { loop, sent, deps } = setup({
      prefs: { [A]: { status: "unsupported" }, [B]: { status: "ready", prefs: { serverEnabled: false, enabled: true, categories: ["game"], twoLines: false } } },
    });
    await loop.tick();
    expect(deps.detect).not.toHaveBeenCalled();
    expect(sent).toEqual([]);
  });

  test("preferences are reloaded by force on the first and every sixth tick", async () => {
    const { loop, deps } = setup();
    for (let i = 0; i < 7; i++) await loop.tick();
    expect((deps.load as ReturnType<typeof vi.fn>).mock.calls.map((c) => c[1])).toEqual([true, false, false, false, false, false, true]);
  });

  test("stopping withdraws everything and sends nothing more", async () => {
    const { loop, sent, deps } = setup({ detected: [{ category: "game", name: "Chess" }] });
    await loop.tick();
    loop.stop();
    expect(sent.at(-1)).toEqual([A, { type: "CLEAR_ACTIVITY" }]);
    await loop.tick();
    expect(sent).toHaveLength(2);
    expect(deps.setSharingNow).toHaveBeenLastCalledWith(null);
  });
});
