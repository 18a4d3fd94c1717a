// A community server that lies: it invents accepted friend requests, claims another box key for a
// friend, hands out challenges shaped like signed requests, and races sign-ins. The page in
// Chromium believes none of it, and the honest paths still work.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { startCommunityServer, type CommunityServer } from "../../../testing/community-server/server.mjs";
import type { FriendsControls } from "../../../testing/community-server/friends.mjs";
import type { HostileControls } from "../../../testing/community-server/hostile.mjs";
import { startDmPeople, type DmPeople, type Person } from "./dmPeople";

let server: CommunityServer;
let people: DmPeople;
const hostile = () => server.hostile as HostileControls;
const friends = () => server.friends as FriendsControls;
const FORGED_BOX_KEY = Buffer.alloc(32, 7).toString("base64");
const REFUSED = "Refused to sign in: the server's challenge has the form of a signed message, direct message or join request";

beforeAll(async () => {
  server = await startCommunityServer();
  people = await startDmPeople();
});

afterAll(async () => {
  await people?.close();
  await server?.close();
});

async function member(username: string): Promise<Person> {
  const someone = await people.person(username, server.url);
  if (!server.chat.model.ownerKey) server.chat.setOwner(someone.key, { username });
  else expect(await someone.page.evaluate((url) => window.dmHarness.join(url), server.url)).toMatchObject({ status: "active" });
  expect(await someone.page.evaluate((url) => window.dmHarness.publishBoxKey(url), server.url)).toBe(200);
  return someone;
}

const friendOf = async (side: Person, key: string) =>
  (await side.page.evaluate(() => window.dmHarness.friends())).find((f) => f.publicKey === key);

describe("a server that lies about friends", () => {
  test("an accept nobody asked for changes nothing, and a changed box key blocks sending", async () => {
    const alice = await member("alice");
    const bob = await member("bob");
    friends().befriend(alice.key, bob.key);
    await alice.page.evaluate(() => window.dmHarness.mount());
    await alice.page.locator(`[data-testid="dm-friend-row"][data-friend="${bob.key}"]`).waitFor();
    const honest = (await friendOf(alice, bob.key))!;
    expect(honest.encryptionPublicKey).not.toBe("");
    await alice.page.evaluate((key) => window.dmHarness.markVerified(key), bob.key);

    // A forged accept for the verified friend and one for a stranger, then a real request so
    // the test knows the forged frames have been handled.
    const stranger = server.chat.createUser({ username: "mallory" });
    hostile().forgeAccept(alice.key, { publicKey: bob.key, username: "bob", boxKey: FORGED_BOX_KEY });
    hostile().forgeAccept(alice.key, { publicKey: stranger.publicKey, username: "mallory", boxKey: FORGED_BOX_KEY });
    expect((await stranger.call("POST", "/friends/request", { recipientPublicKey: alice.key })).status).toBe(200);
    await alice.page.getByText("INCOMING FRIEND REQUESTS").waitFor();
    expect(await friendOf(alice, stranger.publicKey)).toBeUndefined();
    expect(await friendOf(alice, bob.key)).toMatchObject({
      encryptionPublicKey: honest.encryptionPublicKey,
      safetyNumberVerified: true,
      crossServerKeyMismatch: false,
    });

    // The friend's own relay server now claims another key: sending stops until verified again.
    hostile().claimBoxKey(bob.key, FORGED_BOX_KEY);
    await alice.page.evaluate(() => window.dmHarness.mount());
    await expect.poll(async () => (await friendOf(alice, bob.key))?.encryptionPublicKey).toBe(FORGED_BOX_KEY);
    expect(await friendOf(alice, bob.key)).toMatchObject({ safetyNumberVerified: false, crossServerKeyMismatch: true });
    await alice.page.locator(`[data-testid="dm-friend-row"][data-friend="${bob.key}"]`).click();
    await alice.page.getByText("bob's key differs between servers you share — verify their safety number before you can send.").waitFor();
    expect(await alice.page.getByPlaceholder("Message @bob").count()).toBe(0);
    expect(friends().relayed()).toEqual([]);
    await alice.page.context().close();
    await bob.page.context().close();
  });
});

describe("a server that asks for a signature in disguise", () => {
  test.each(["message", "dm", "join"] as const)("a challenge shaped as a %s is refused and says why", async (shape) => {
    const someone = await people.person(`signer-${shape}`, server.url);
    hostile().challengeAs(shape);
    try {
      expect(await someone.page.evaluate((url) => window.dmHarness.trySignIn(url), server.url)).toBe(REFUSED);
    } finally {
      hostile().challengeAs(null);
    }
    expect(hostile().signedChallenges()).toEqual([]);
    // The honest challenge still signs in.
    expect(await someone.page.evaluate((url) => window.dmHarness.trySignIn(url), server.url)).toBeNull();
    await someone.page.context().close();
  });
});

describe("a server that answers sign-ins slowly", () => {
  test("the window coming back during the first sign-in causes no second one and no socket without a token", async () => {
    const someone = await people.person("late-signer", server.url);
    const challengesBefore = server.requests("POST /auth/challenge");
    const upgradesBefore = server.upgradeTokens().length;
    await someone.page.evaluate((url) => window.dmHarness.forgetToken(url), server.url);
    server.force("POST /auth/challenge", { delayMs: 600, times: 1 });
    await someone.page.evaluate((url) => {
      window.dmHarness.listen(url);
      for (let i = 0; i < 5; i += 1) {
        window.dispatchEvent(new Event("focus"));
        window.dispatchEvent(new Event("online"));
        document.dispatchEvent(new Event("visibilitychange"));
      }
    }, server.url);
    await expect.poll(() => server.sockets(someone.key), { timeout: 10_000 }).toBe(1);
    expect(server.requests("POST /auth/challenge") - challengesBefore).toBe(1);
    expect(server.upgradeTokens().slice(upgradesBefore)).not.toContain("null");
    expect(server.upgradeTokens().slice(upgradesBefore)).toHaveLength(1);
    await someone.page.context().close();
  });
});
