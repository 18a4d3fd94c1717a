// The real host against a community server that lies: a forged accepted friend request with
// another box key changes neither the friend's safety number nor the send rule, and challenges
// shaped like signed requests are never signed, while the honest sign-in still works.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { after, before, test } from "node:test";
import { startCommunityServer } from "../../../testing/community-server/server.mjs";
import { addOwnServer, call, click, clickSelector, createIdentity, pageText, present, sleep, step, waitUntil, withHost } from "./pageSteps.mjs";

const require = createRequire(new URL("../../../page/package.json", import.meta.url));
const nacl = require("tweetnacl");

let community;
before(async () => {
  community = await startCommunityServer({ port: 0 });
});
after(async () => {
  await community?.close();
});

const safetyNumber = async (session) => {
  await step(session, "the safety-number button", (s) => click(s, "Verify safety number"));
  let number = "";
  await step(session, "the number", async (s) => {
    number = await s.execute('return document.querySelector("[data-testid=safety-number]")?.textContent ?? ""');
    return /^\d{5}( \d{5}){4}$/.test(number.trim());
  });
  await step(session, "Close", (s) => click(s, "Close"));
  return number.trim();
};

test("a lying server gets neither a friend's box key nor a signature in disguise", async () => {
  await withHost(async (session) => {
    await createIdentity(session, "alice");
    const alice = JSON.parse((await call(session, "keychain_get", { account: "identity" })).value).publicKey;
    const bob = community.chat.createUser({ username: "bob" });
    const box = nacl.box.keyPair();
    assert.equal((await bob.call("PATCH", "/profile", { encryptionPublicKey: Buffer.from(box.publicKey).toString("base64") })).status, 200);
    community.friends.befriend(alice, bob.publicKey);

    await addOwnServer(session, community);
    await step(session, "the channels", (s) => present(s, '[data-testid="channel-row"]'));
    await waitUntil("the page's socket", () => community.sockets(alice) >= 1);

    await step(session, "the direct messages", (s) => click(s, "Direct Messages"));
    await step(session, "bob's row", (s) => clickSelector(s, `[data-testid="dm-friend-row"][data-friend="${bob.publicKey}"]`));
    const honest = await safetyNumber(session);

    // An accept nobody asked for, carrying another key, then an honest frame to know it arrived.
    community.hostile.forgeAccept(alice, { publicKey: bob.publicKey, username: "bob", boxKey: Buffer.alloc(32, 9).toString("base64") });
    const stranger = community.chat.createUser({ username: "mallory" });
    assert.equal((await stranger.call("POST", "/friends/request", { recipientPublicKey: alice })).status, 200);
    await step(session, "mallory's request", async (s) => (await pageText(s)).includes("INCOMING FRIEND REQUESTS"));
    assert.equal(await safetyNumber(session), honest);
    assert.equal(await present(session, '[placeholder="Message @bob"]'), true, "sending to bob still works");

    // Sign-ins with challenges in the form of a channel message, a direct message and a join.
    for (const shape of ["message", "dm", "join"]) {
      community.hostile.challengeAs(shape);
      community.revokeTokens(alice);
      const before = community.requests("POST /auth/challenge");
      community.closeSockets(1006, alice);
      await waitUntil(`a ${shape} challenge`, () => community.requests("POST /auth/challenge") > before, 30_000);
      await sleep(300);
    }
    assert.deepEqual(community.hostile.signedChallenges(), []);
    assert.equal(community.sockets(alice), 0);

    // The honest server again: the page signs in on its own and its socket comes back.
    community.hostile.challengeAs(null);
    await waitUntil("the socket after an honest sign-in", () => community.sockets(alice) >= 1, 60_000);
    assert.ok(!community.upgradeTokens().includes("null"), "no socket went out without a token");
    assert.deepEqual(await call(session, "identity_wipe", { account: "identity" }), { value: null });
  });
});
