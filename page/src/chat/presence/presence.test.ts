import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";

const realtime = vi.hoisted(() => ({ sendSocketMessage: vi.fn(() => true) }));
vi.mock("../../core/realtime", () => realtime);
const host = vi.hoisted(() => ({ invokeHost: vi.fn(), isDesktopHost: false }));
vi.mock("../../core/hostBridge", () => host);

import { readCacheSync } from "../../core/cache/kvCache";
import { useAppStore } from "../../core/store/appStore";
import { installFakeServer } from "../servers/testing/fakeServer";
import { activityList, snapshotPeople } from "./activities";
import { parseActivityPrefs, parseLocalActivity, useActivityStore } from "./activityStore";
import { detectActivity } from "./detectActivity";
import { chooseStatus } from "./ownStatus";
import { readMyStatus, statusColour, statusLabel } from "./statuses";

const A = "https://a.test";
afterEach(() => vi.unstubAllGlobals());
beforeEach(() => {
  vi.clearAllMocks();
  useActivityStore.setState({ prefs: {}, activities: {} });
});

describe("own status", () => {
  test("a choice is kept, shown at once, and told to every joined server; 404 servers get SET_STATUS", async () => {
    const server = installFakeServer(A, { "PUT /me/status": () => ({ status: 404 }) });
    const servers = [
      { id: "1", name: "A", url: A },
      { id: "2", name: "P", url: "https://p.test", pending: true },
      { id: "3", name: "K", url: "https://k.test", kicked: true },
    ];
    await chooseStatus("away", "me", servers);
    expect(readCacheSync("my-status")).toBe("away");
    expect(readMyStatus()).toBe("away");
    expect(useAppStore.getState().presences.me).toBe("away");
    expect(server.fetchMock).toHaveBeenCalledTimes(1);
    expect(realtime.sendSocketMessage).toHaveBeenCalledWith(A, { type: "SET_STATUS", status: "away" });
  });

  test("choosing offline on a server without PUT /me/status sends nothing to it", async () => {
    installFakeServer(A, { "PUT /me/status": () => ({ status: 404 }) });
    await chooseStatus("offline", "me", [{ id: "1", name: "A", url: A }]);
    expect(realtime.sendSocketMessage).not.toHaveBeenCalled();
  });

  const labels: [string | undefined, string][] = [
    ["online", "Online"],
    ["do_not_disturb", "Do not disturb"],
    ["invisible", "Offline"],
    [undefined, "Offline"],
  ];
  test.each(labels)("%s reads %s", (status, label) => expect(statusLabel(status)).toBe(label));

  test("invisible draws no colour and unknown values draw grey", () => {
    expect(statusColour("invisible")).toBe("transparent");
    expect(statusColour("weird")).toBe(statusColour("offline"));
  });
});

describe("activities", () => {
  test("a 200-character name is cut to 120", () => {
    expect(activityList([{ category: "game", name: "g".repeat(200) }])[0]!.name).toHaveLength(120);
  });

  test("the first per slot is kept, main before music, invalid ones dropped", () => {
    const list = activityList([
      { category: "music", name: "Radio", since: 5 },
      { category: "bogus", name: "x" },
      { category: "app", name: "  " },
      { category: "game", name: "Chess", since: Number.NaN },
      { category: "app", name: "Editor" },
    ]);
    expect(list).toEqual([
      { category: "game", name: "Chess", since: 0 },
      { category: "music", name: "Radio", since: 5 },
    ]);
  });

  test("a snapshot with both lines and activities uses lines", () => {
    const people = snapshotPeople({ a: { category: "game", name: "Old" } }, { a: [{ category: "app", name: "New" }], b: [] });
    expect(people).toEqual({ a: [{ category: "app", name: "New", since: 0 }] });
  });

  test("a change to an empty list removes the person", () => {
    const store = useActivityStore.getState();
    store.setActivity(A, "k", { category: "game", name: "Go" }, undefined);
    expect(useActivityStore.getState().activities[A]).toEqual({ k: [{ category: "game", name: "Go", since: 0 }] });
    store.setActivity(A, "k", null, []);
    expect(useActivityStore.getState().activities[A]).toEqual({});
  });

  const locals: [string, string | null, ReturnType<typeof parseLocalActivity>][] = [
    ["absent", null, { enabled: false, pausedUntil: null, apps: [] }],
    ["unreadable", "{", { enabled: false, pausedUntil: null, apps: [] }],
    ["enabled only when true", '{"enabled":"yes"}', { enabled: false, pausedUntil: null, apps: [] }],
    [
      "apps cleaned and not repeated",
      JSON.stringify({ enabled: true, pausedUntil: 5, apps: [{ exe: " Code.EXE ", label: " Code " }, { exe: "code.exe", label: "Again" }, { exe: "x", label: "" }, { exe: "y", label: "l".repeat(81) }] }),
      { enabled: true, pausedUntil: 5, apps: [{ exe: "code.exe", label: "Code" }] },
    ],
  ];
  test.each(locals)("local settings: %s", (_name, text, expected) => expect(parseLocalActivity(text)).toEqual(expected));

  test("preferences need a boolean enabled", () => {
    expect(parseActivityPrefs({ enabled: "true" })).toBeNull();
    expect(parseActivityPrefs({ enabled: true, serverEnabled: 1, categories: ["game", "spy"], twoLines: true })).toEqual({
      serverEnabled: false,
      enabled: true,
      categories: ["game"],
      twoLines: true,
    });
  });

  test("loads share one request; 404 is unsupported; a refused save puts the old preferences back", async () => {
    const server = installFakeServer(A, {
      "GET /me/activity-prefs": () => ({ body: { serverEnabled: true, enabled: false, categories: [], twoLines: false } }),
      "PUT /me/activity-prefs": () => ({ status: 500 }),
    });
    await Promise.all([useActivityStore.getState().load(A), useActivityStore.getState().load(A)]);
    expect(server.count("GET /me/activity-prefs")).toBe(1);
    expect(await useActivityStore.getState().save(A, { enabled: true, categories: ["game"] })).toBe(false);
    expect(useActivityStore.getState().prefs[A]).toEqual({ status: "ready", prefs: { serverEnabled: true, enabled: false, categories: [], twoLines: false } });
    installFakeServer("https://old.test", {});
    await useActivityStore.getState().load("https://old.test");
    expect(useActivityStore.getState().prefs["https://old.test"]).toEqual({ status: "unsupported" });
  });

  test("this Linux host is never asked what is running", async () => {
    expect(await detectActivity({ games: true, music: true, musicTrack: false, apps: [] })).toEqual([]);
    expect(host.invokeHost).not.toHaveBeenCalled();
  });

  test("a Windows host's answer keeps valid activities, one per slot", async () => {
    host.invokeHost.mockResolvedValue([
      { category: "game", name: "Chess" },
      { category: "app", name: "Editor" },
      { category: "music", name: " " },
      { category: "music_track", name: "Song" },
    ]);
    expect(await detectActivity({ games: true, music: true, musicTrack: true, apps: [] }, true)).toEqual([
      { category: "game", name: "Chess" },
      { category: "music_track", name: "Song" },
    ]);
    expect(await detectActivity({ games: false, music: false, musicTrack: false, apps: [] }, true)).toEqual([]);
    expect(host.invokeHost).toHaveBeenCalledTimes(1);
  });
});
