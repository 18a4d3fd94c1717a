// The main screen in the real host: a fresh identity joins the local community server with
// the owner token and shows its channels; a channel made by another user appears live.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startCommunityServer } from "../../../testing/community-server/server.mjs";
import { startHostSession } from "./webdriver.mjs";

let community;
before(async () => {
  community = await startCommunityServer({ port: 0 });
});
after(async () => {
  await community?.close();
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitUntil(what, check, timeoutMs = 20_000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await check()) return;
    await sleep(100);
  }
  assert.fail(`timed out waiting for ${what}`);
}

const call = (session, name, args) =>
  session.executeAsync(
    `const [name, args, done] = arguments;
     window.__LUMETTA_HOST__.invoke(name, args).then((value) => done({ value }), (error) => done({ error }));`,
    [name, args],
  );
const present = (session, selector) => session.execute("return !!document.querySelector(arguments[0])", [selector]);
// A button by its text or its accessible name.
const click = (session, name) =>
  session.execute(
    `const button = [...document.querySelectorAll("button")].find(
       (b) => b.textContent.trim() === arguments[0] || b.getAttribute("aria-label") === arguments[0]);
     if (!button || button.disabled) return false;
     button.click();
     return true;`,
    [name],
  );
const fill = (session, placeholder, value) =>
  session.execute(
    `const input = document.querySelector('input[placeholder="' + arguments[0] + '"]');
     if (!input) return false;
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, arguments[1]);
     input.dispatchEvent(new Event("input", { bubbles: true }));
     return true;`,
    [placeholder, value],
  );
const channelNames = (session) =>
  session.execute(`return [...document.querySelectorAll('[data-testid="channel-row"]')].map((row) => row.textContent.trim());`);

async function step(session, what, action, timeoutMs) {
  try {
    await waitUntil(what, () => action(session), timeoutMs);
  } catch (error) {
    const page = await session.execute("return document.body.innerText.slice(0, 500)").catch(() => "?");
    throw new Error(`${error.message}; the page shows: ${page}`);
  }
}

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
    // The voice rows say that this web view cannot place calls.
    assert.equal(await present(session, '[data-testid="no-calls-note"]'), true);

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
