// The main screen in the real host: a fresh identity joins the local community server with
// the owner token and shows its channels; a channel made by another user appears live.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startCommunityServer } from "../../../testing/community-server/server.mjs";
import { call, channelNames, onboardAndJoin, present, step, waitUntil } from "./pageSteps.mjs";
import { startHostSession } from "./webdriver.mjs";

let community;
before(async () => {
  community = await startCommunityServer({ port: 0 });
});
after(async () => {
  await community?.close();
});

test("a new identity joins the local server and sees its channels live", async () => {
  const session = await startHostSession(process.env.LUMETTA_BINARY);
  try {
    await onboardAndJoin(session, community, "host-main");
    await step(session, "the channels", async (s) => {
      const names = await channelNames(s);
      return names.includes("general") && names.includes("Lounge");
    });
    // The voice rows say that this web view cannot place calls, unless the host's own engine can.
    const engine = await call(session, "plugin:voice|engine_available", {});
    assert.equal(await present(session, '[data-testid="no-calls-note"]'), engine.value?.available !== true);

    const bob = community.chat.createUser({ username: "bob", role: "admin" });
    await waitUntil("the page's socket", () => community.sockets() >= 1);
    const made = await bob.call("POST", "/channels", { name: "from-bob", groupId: "g1" });
    assert.equal(made.status, 200);
    await step(session, "the live channel", async (s) => (await channelNames(s)).includes("from-bob"));

    // The test's own identity leaves no key behind.
    assert.deepEqual(await call(session, "identity_wipe", { account: "identity" }), { value: null });
  } finally {
    await session.close();
  }
});
