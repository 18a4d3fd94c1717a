import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { readCacheSync, writeCache } from "../../core/cache/kvCache";
import { useAppStore, type Channel } from "../../core/store/appStore";
import { installFakeServer } from "../servers/testing/fakeServer";
import { channelLevel, legacyMutedKey, parseNotificationPrefs, resetLegacyMovesForTests, useNotificationPrefsStore } from "./notificationPrefsStore";

const A = "https://a.test";
const flush = () => new Promise((r) => setTimeout(r, 0));
afterEach(() => vi.unstubAllGlobals());
beforeEach(() => {
  resetLegacyMovesForTests();
  useNotificationPrefsStore.setState({ byServer: {}, legacyMuted: {} });
  writeCache(legacyMutedKey(A), "[]");
});

describe("notification preferences", () => {
  const answers: [string, unknown, "ready" | "unsupported"][] = [
    ["a full answer", { serverDefaultAll: true, allMessages: null, channels: { c1: "muted", c2: "loud" } }, "ready"],
    ["no boolean default", { serverDefaultAll: "yes", allMessages: null }, "unsupported"],
    ["allMessages missing", { serverDefaultAll: false }, "unsupported"],
  ];
  test.each(answers)("%s is %s", (_name, body, status) => {
    const parsed = parseNotificationPrefs(body);
    expect(parsed.status).toBe(status);
    if (status === "ready") expect(parsed.prefs.channels).toEqual({ c1: "muted" });
  });

  test("a channel's level follows its own entry, else the effective every-message choice", () => {
    expect(channelLevel({ serverDefaultAll: true, allMessages: null, channels: {} }, "c")).toBe("all");
    expect(channelLevel({ serverDefaultAll: true, allMessages: false, channels: {} }, "c")).toBe("mentions");
    expect(channelLevel({ serverDefaultAll: false, allMessages: null, channels: { c: "muted" } }, "c")).toBe("muted");
  });

  test("a refused every-message choice restores the server's previous entry", async () => {
    installFakeServer(A, {
      "GET /me/notification-prefs": () => ({ body: { serverDefaultAll: false, allMessages: null, channels: {} } }),
      "PUT /me/notification-prefs": () => ({ status: 500 }),
    });
    await useNotificationPrefsStore.getState().load(A);
    expect(await useNotificationPrefsStore.getState().setAllMessages(A, true)).toBe(false);
    expect(useNotificationPrefsStore.getState().byServer[A]!.prefs.allMessages).toBeNull();
  });

  test("device-local mutes move to the server once, only for channels that exist and have no level", async () => {
    writeCache(legacyMutedKey(A), JSON.stringify(["c1", "c2", "gone"]));
    useAppStore.getState().setChannels(A, [{ id: "c1" }, { id: "c2" }] as Channel[]);
    const server = installFakeServer(A, {
      "GET /me/notification-prefs": () => ({ body: { serverDefaultAll: false, allMessages: null, channels: { c2: "all" } } }),
      "PUT /me/notification-prefs/channels/c1": () => ({ body: {} }),
    });
    await useNotificationPrefsStore.getState().load(A);
    await flush();
    await flush();
    expect(server.count("PUT /me/notification-prefs/channels/c1")).toBe(1);
    expect(server.count("PUT /me/notification-prefs/channels/gone")).toBe(0);
    expect(useNotificationPrefsStore.getState().isMuted(A, "c1")).toBe(true);
    expect(useNotificationPrefsStore.getState().isMuted(A, "c2")).toBe(false);
    expect(readCacheSync(legacyMutedKey(A))).toBe("[]");
  });

  test("a failed move keeps the device-local list for a later attempt", async () => {
    writeCache(legacyMutedKey(A), JSON.stringify(["c1"]));
    useAppStore.getState().setChannels(A, []);
    installFakeServer(A, {
      "GET /me/notification-prefs": () => ({ body: { serverDefaultAll: false, allMessages: null, channels: {} } }),
      "PUT /me/notification-prefs/channels/c1": () => ({ status: 503 }),
    });
    await useNotificationPrefsStore.getState().load(A);
    await flush();
    await flush();
    expect(readCacheSync(legacyMutedKey(A))).toBe('["c1"]');
  });

  test("without server support muting toggles the device-local list", async () => {
    installFakeServer(A, {});
    await useNotificationPrefsStore.getState().load(A);
    expect(useNotificationPrefsStore.getState().byServer[A]!.status).toBe("unsupported");
    useNotificationPrefsStore.getState().toggleMute(A, "c9");
    expect(useNotificationPrefsStore.getState().isMuted(A, "c9")).toBe(true);
    expect(readCacheSync(legacyMutedKey(A))).toBe('["c9"]');
  });
});
