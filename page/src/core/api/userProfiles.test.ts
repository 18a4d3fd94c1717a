// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startCommunityServer, type CommunityServer } from "../../../../testing/community-server/server.mjs";
import { configureApiClient } from "./config";
import { fetchUserProfile, installUserCache, invalidateUserProfile } from "./userProfiles";
import { createTestIdentity, testConfig } from "./testing/nodeIdentity";
import { setCacheIdentity } from "../cache/identityScope";

const DAY = 86_400_000;
let server: CommunityServer;
const storage = new Map<string, string>();

beforeAll(async () => {
  server = await startCommunityServer();
  installUserCache({ read: async (k) => storage.get(k) ?? null, write: (k, v) => void storage.set(k, v) });
});
afterAll(() => server.close());
beforeEach(() => {
  setCacheIdentity("me");
  storage.clear();
  server.resetCounts();
  configureApiClient(testConfig());
});

function storeProfile(key: string, user: Record<string, unknown>, ageMs: number) {
  storage.set(`user:me:${key}`, JSON.stringify({ user, cachedAt: Date.now() - ageMs }));
}

const fetches = (key: string) => server.requests(`GET /users/${key}`);

describe("fetchUserProfile", () => {
  it("fetches once, then answers from memory, and stores the profile with its time", async () => {
    const key = createTestIdentity().publicKey;
    server.setUser(key, { username: "ann", pfp: null });
    const first = await fetchUserProfile(server.url, key);
    expect(first).toMatchObject({ username: "ann" });
    expect(await fetchUserProfile(server.url, key)).toBe(first);
    expect(fetches(key)).toBe(1);
    const stored = JSON.parse(storage.get(`user:me:${key}`)!);
    expect(stored.user).toEqual(first);
    expect(Math.abs(stored.cachedAt - Date.now())).toBeLessThan(5_000);
  });

  it.each([
    ["a known user", { username: "ann" }, { username: "ann" }],
    ["an unknown user", null, null],
  ])("shares one request between lookups of %s made at the same time", async (_name, user, expected) => {
    const key = createTestIdentity().publicKey;
    if (user) server.setUser(key, user);
    const answers = await Promise.all(Array.from({ length: 20 }, () => fetchUserProfile(server.url, key)));
    expect(fetches(key)).toBe(1);
    for (const answer of answers) expect(answer === null ? null : { username: answer.username }).toEqual(expected);
    // Once answered, an unknown user is asked again: a later lookup may find them.
    await fetchUserProfile(server.url, key);
    expect(fetches(key)).toBe(user ? 1 : 2);
  });

  it("an invalidation during a lookup makes the next lookup ask the server again", async () => {
    const key = createTestIdentity().publicKey;
    server.setUser(key, { username: "v1" });
    const first = fetchUserProfile(server.url, key);
    invalidateUserProfile(key);
    const second = fetchUserProfile(server.url, key);
    expect(second).not.toBe(first);
    await Promise.all([first, second]);
    expect(fetches(key)).toBe(2);
  });

  it("uses a stored profile of up to 7 days", async () => {
    const key = createTestIdentity().publicKey;
    storeProfile(key, { username: "cached" }, 7 * DAY - 1_000);
    expect(await fetchUserProfile(server.url, key)).toEqual({ username: "cached" });
    expect(fetches(key)).toBe(0);
  });

  it.each([
    ["7 days and 1 ms old", { username: "old" }, 7 * DAY + 1],
    ["holding a data: picture", { username: "inline", pfp: "data:image/png;base64,AA" }, 0],
  ])("fetches again over a stored profile %s", async (_name, user, age) => {
    const key = createTestIdentity().publicKey;
    server.setUser(key, { username: "fresh" });
    storeProfile(key, user, age);
    expect(await fetchUserProfile(server.url, key)).toMatchObject({ username: "fresh" });
    expect(fetches(key)).toBe(1);
  });

  it("treats unreadable storage as a miss", async () => {
    const key = createTestIdentity().publicKey;
    server.setUser(key, { username: "fresh" });
    storage.set(`user:me:${key}`, "{not json");
    expect(await fetchUserProfile(server.url, key)).toMatchObject({ username: "fresh" });
  });

  it("answers null for an unknown user and stores nothing", async () => {
    const key = createTestIdentity().publicKey;
    expect(await fetchUserProfile(server.url, key)).toBeNull();
    expect(storage.has(`user:me:${key}`)).toBe(false);
  });

  it("answers null instead of failing", async () => {
    configureApiClient(null);
    expect(await fetchUserProfile(server.url, createTestIdentity().publicKey)).toBeNull();
    configureApiClient(testConfig());
    vi.spyOn(globalThis, "fetch").mockRejectedValue(new TypeError("network down"));
    expect(await fetchUserProfile(server.url, createTestIdentity().publicKey)).toBeNull();
  });

  it("fetches again after an invalidation", async () => {
    const key = createTestIdentity().publicKey;
    server.setUser(key, { username: "v1" });
    await fetchUserProfile(server.url, key);
    server.setUser(key, { username: "v2" });
    invalidateUserProfile(key);
    expect(storage.get(`user:me:${key}`)).toBe("");
    expect(await fetchUserProfile(server.url, key)).toMatchObject({ username: "v2" });
  });

  it("makes the profile's avatar path absolute", async () => {
    const key = createTestIdentity().publicKey;
    server.setUser(key, { username: "pic", pfp: `/avatars/${"ab".repeat(32)}.webp` });
    expect((await fetchUserProfile(server.url, key))?.pfp).toBe(`${server.url}/avatars/${"ab".repeat(32)}.webp`);
  });
});

it("keeps stored profiles per identity and none without one", async () => {
  const other = createTestIdentity();
  server.setUser(other.publicKey, { username: "olga" });
  await fetchUserProfile(server.url, other.publicKey);
  expect([...storage.keys()]).toEqual([`user:me:${other.publicKey}`]);
  setCacheIdentity("someone-else");
  server.resetCounts();
  await fetchUserProfile(server.url, other.publicKey);
  expect(server.requests(`GET /users/${other.publicKey}`)).toBe(1); // neither memory nor storage of "me"
  setCacheIdentity(null);
  storage.clear();
  await fetchUserProfile(server.url, other.publicKey);
  expect(storage.size).toBe(0);
});
