import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { reconnectListeners } from "../../core/realtime/servers";
import { useAppStore } from "../../core/store/appStore";
import { channelsCacheKey, membersCacheKey } from "./structureCache";
import { installFakeServer } from "./testing/fakeServer";
import { useServerLoader } from "./useServerLoader";

const S = "https://load.example";
const KEY = "me";
const channels = [{ id: "c1", name: "general", type: "text", position: 0, groupId: "g1" }];
const groups = [{ id: "g1", name: "Text", position: 0 }];

let clock = 0;
const now = () => clock;
const flush = () => act(async () => {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
});

beforeEach(() => {
  localStorage.clear();
  useAppStore.setState({ cache: {}, members: {}, myPermissions: {}, myRole: {} });
  clock = 0;
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function fake(extra = {}) {
  return installFakeServer(S, {
    "GET /channels": () => ({ body: channels }),
    "GET /channel-groups": () => ({ body: groups }),
    "GET /": () => ({ body: { gifEnabled: 1 } }),
    "GET /server-settings": () => ({ body: { showDeletedMessages: true } }),
    "GET /presence": () => ({ body: { a: "online" } }),
    "GET /voice-state": () => ({ body: { v1: { participants: ["a"], mutedIdentities: ["a"] } } }),
    "POST /voice-state/leave-all": () => ({ body: { ok: true } }),
    "GET /me/permissions": () => ({ body: { role: "admin", permissions: ["rename_channel"] } }),
    "GET /emojis": () => ({ body: { version: 3, emojis: [{ id: "e", name: "wave", url: "u" }] } }),
    "GET /members": () => ({ body: [{ publicKey: "a", username: "ann" }] }),
    ...extra,
  });
}

it("loads every part of the server at once and caches the structure and members", async () => {
  const server = fake();
  renderHook(() => useServerLoader(S, KEY, now));
  await flush();
  const entry = useAppStore.getState().cache[S]!;
  expect(entry.channels).toEqual(channels);
  expect(entry.channelGroups).toEqual(groups);
  expect(entry.gifEnabled).toBe(true);
  expect(entry.showDeletedMessages).toBe(true);
  expect(entry.voiceParticipants).toEqual({ v1: ["a"] });
  expect(useAppStore.getState().presences).toEqual({ a: "online" });
  expect(useAppStore.getState().myPermissions[S]).toEqual(["rename_channel"]);
  expect(useAppStore.getState().myRole[S]).toBe("admin");
  expect(useAppStore.getState().customEmojis[S]).toEqual({ version: 3, list: [{ id: "e", name: "wave", url: "u" }] });
  expect(useAppStore.getState().members[S]?.[0]).toMatchObject({ publicKey: "a", username: "ann", status: "online" });
  expect(server.count("POST /voice-state/leave-all")).toBe(1);
  expect(JSON.parse(localStorage.getItem(channelsCacheKey(KEY, S))!)).toEqual({ channels, channelGroups: groups });
  expect(JSON.parse(localStorage.getItem(membersCacheKey(KEY, S))!)[0].publicKey).toBe("a");
});

it("shows the cached structure before any answer", async () => {
  localStorage.setItem(channelsCacheKey(KEY, S), JSON.stringify({ channels: [{ id: "old", name: "cached", type: "text", position: 0, groupId: "g1" }], channelGroups: groups }));
  localStorage.setItem(membersCacheKey(KEY, S), JSON.stringify([{ publicKey: "z", username: "cached" }]));
  let release: () => void = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  fake({
    "GET /channels": async () => {
      await held;
      return { body: channels };
    },
    "GET /members": async () => {
      await held;
      return { body: [] };
    },
  });
  renderHook(() => useServerLoader(S, KEY, now));
  await flush();
  expect(useAppStore.getState().cache[S]?.channels?.map((c) => c.id)).toEqual(["old"]);
  expect(useAppStore.getState().members[S]?.map((m) => m.publicKey)).toEqual(["z"]);
  release();
  await flush();
  expect(useAppStore.getState().cache[S]?.channels?.map((c) => c.id)).toEqual(["c1"]);
});

it("ignores malformed cache entries and failed loads", async () => {
  localStorage.setItem(channelsCacheKey(KEY, S), "{not json");
  fake({ "GET /channels": () => "fail", "GET /channel-groups": () => ({ status: 500, body: { error: "x" } }) });
  renderHook(() => useServerLoader(S, KEY, now));
  await flush();
  expect(useAppStore.getState().cache[S]?.channels).toBeUndefined();
  expect(useAppStore.getState().cache[S]?.channelGroups).toBeUndefined();
});

it("keeps the stored list when the answer is the same JSON text", async () => {
  fake();
  useAppStore.getState().setChannels(S, JSON.parse(JSON.stringify(channels)));
  const before = useAppStore.getState().cache[S]!.channels;
  renderHook(() => useServerLoader(S, KEY, now));
  await flush();
  expect(useAppStore.getState().cache[S]!.channels).toBe(before);
});

it("reloads once for several reconnects within 2 s, and again after", async () => {
  const server = fake();
  renderHook(() => useServerLoader(S, KEY, now));
  await flush();
  const reconnect = () => act(() => reconnectListeners.get(S)?.forEach((listener) => listener()));
  clock = 100;
  reconnect();
  clock = 900;
  reconnect();
  clock = 2_000;
  reconnect();
  await flush();
  expect(server.count("GET /channels")).toBe(2);
  clock = 2_100;
  reconnect();
  await flush();
  expect(server.count("GET /channels")).toBe(3);
  // Members are kept current by events, not reloaded.
  expect(server.count("GET /members")).toBe(1);
});

it("applies nothing once the server is no longer loaded", async () => {
  let release: () => void = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  fake({
    "GET /channels": async () => {
      await held;
      return { body: channels };
    },
  });
  const { unmount } = renderHook(() => useServerLoader(S, KEY, now));
  unmount();
  release();
  await flush();
  expect(useAppStore.getState().cache[S]?.channels).toBeUndefined();
});
