// Under the desktop host a conversation's decrypted history goes to the identity's cache file,
// never to the web view's local storage.
import { afterAll, beforeEach, expect, test, vi } from "vitest";
import type { SqliteHost } from "./testing/sqliteHost";

const fake: SqliteHost = await vi.hoisted(async () => {
  const made = (await import("./testing/sqliteHost")).createSqliteHost();
  window.__LUMETTA_HOST__ = made.host;
  return made;
});

import { setCacheIdentity } from "../cache/identityScope";
import { useAppStore, loadCachedDirectMessages } from "../store/appStore";
import { preloadModules, hostBridgeModules } from "../testing/preloadModules";

preloadModules(...hostBridgeModules);

afterAll(() => fake.close());
beforeEach(() => localStorage.clear());

const entry = (id: number, content: string) => ({ id, senderId: "friend", recipientId: "me", content, timestamp: "t", signature: "s" });

test("a conversation is kept in each identity's own file and never in local storage", async () => {
  setCacheIdentity("first-identity");
  useAppStore.getState().setDirectMessages("friend", [entry(1, "meet at noon")]);
  await vi.waitFor(async () => expect((await loadCachedDirectMessages("friend")).map((e) => e.content)).toEqual(["meet at noon"]));
  expect(Object.keys(localStorage)).toEqual([]);
  const rows = fake.database("first-identity").prepare("SELECT friend_key, entries_json FROM dm_history").all() as { friend_key: string; entries_json: string }[];
  expect(rows.map((r) => r.friend_key)).toEqual(["friend"]);
  expect(rows[0]!.entries_json).toContain("meet at noon");

  setCacheIdentity("second-identity");
  expect(await loadCachedDirectMessages("friend")).toEqual([]);
  expect(useAppStore.getState().dmCache).toEqual({});
});

test("decrypted messages an older version left in local storage are removed", () => {
  setCacheIdentity(null);
  localStorage.setItem("dm-history:friend", JSON.stringify([entry(1, "old secret")]));
  localStorage.setItem("app-font", "outfit");
  setCacheIdentity("first-identity");
  expect(Object.keys(localStorage)).toEqual(["app-font"]);
});
