import { afterEach, expect, it, vi } from "vitest";
import { createSqliteHost } from "./testing/sqliteHost";

afterEach(() => {
  delete window.__LUMETTA_HOST__;
  vi.resetModules();
});

const message = { id: 1, content: "hi", senderId: "k", senderName: "Ann", timestamp: "t1" };

it("uses the host's cache file when the host is present", async () => {
  const fake = createSqliteHost();
  window.__LUMETTA_HOST__ = fake.host;
  const { localMessageStore, ensureLocalSchema } = await import("./index");
  await ensureLocalSchema("me");
  await localMessageStore.saveCachedMessages("me", "https://s", "c", [{ ...message, status: "pending" }]);
  expect(await localMessageStore.loadCachedMessages("me", "https://s", "c")).toHaveLength(1);
  expect(fake.database("me").pragma("user_version", { simple: true })).toBe(3);
  fake.close();
});

it("answers empty and does nothing where neither the host nor IndexedDB exists", async () => {
  expect(typeof indexedDB).toBe("undefined");
  const { localMessageStore, ensureLocalSchema } = await import("./index");
  await ensureLocalSchema("me");
  await localMessageStore.saveCachedMessages("me", "https://s", "c", [message]);
  expect(await localMessageStore.loadCachedMessages("me", "https://s", "c")).toEqual([]);
  await localMessageStore.putOutboxEntry("me", {
    localId: 1,
    serverUrl: "https://s",
    channelId: "c",
    actionType: "send_message",
    payload: {},
    createdAt: "t",
  });
  expect(await localMessageStore.listOutbox("me", "https://s")).toEqual([]);
});
