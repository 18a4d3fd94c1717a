// The main screen in the real host: a fresh identity joins the local community server with
// the owner token and shows its channels; a channel made by another user appears live.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startCommunityServer } from "../../../testing/community-server/server.mjs";
import { call, channelNames, click, fill, present, step, waitUntil } from "./flow.mjs";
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
    assert.deepEqual(await call(session, "keychain_get", { account: "identity" }), { value: null });
    await step(session, "the choose step", (s) => click(s, "Create New Identity"));
    await step(session, "the name field", (s) => fill(s, "Username...", "host-main"));
    await step(session, "Next", (s) => click(s, "Next"));
    await step(session, "the passphrase", (s) => fill(s, "Passphrase...", "long passphrase"));
    await step(session, "the confirmation", (s) => fill(s, "Confirm passphrase...", "long passphrase"));
    await step(session, "Create Identity", (s) => click(s, "Create Identity"));
    await step(session, "the main screen", (s) => present(s, '[data-testid="server-rail"]'), 30_000);

    await step(session, "the add-server button", (s) => click(s, "Add new server"));
    await step(session, "the server name", (s) => fill(s, "Server name...", "Local Test"));
    await step(session, "the address", (s) => fill(s, "chat.example.org or 192.168.1.10:4000", community.url));
    await step(session, "Add Server", (s) => click(s, "Add Server"));
    await step(session, "the owner token", (s) => fill(s, "Owner token...", community.chat.ownerToken));
    await step(session, "Claim Ownership", (s) => click(s, "Claim Ownership"));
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
