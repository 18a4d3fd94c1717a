// Two people in two browser pages, each with an identity of their own, befriend each other on the
// local community server and exchange sealed direct messages, edits and reactions included.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { startCommunityServer, type CommunityServer } from "../../../testing/community-server/server.mjs";
import type { FriendsControls } from "../../../testing/community-server/friends.mjs";
import { startDmPeople, type DmPeople } from "./dmPeople";

let server: CommunityServer;
let people: DmPeople;

beforeAll(async () => {
  server = await startCommunityServer();
  people = await startDmPeople();
});

afterAll(async () => {
  await people?.close();
  await server?.close();
});

const person = (username: string) => people.person(username, server.url);

describe("direct messages between two people", () => {
  test("a friend request is accepted and a sealed message reaches the other side", async () => {
    const alice = await person("alice");
    const bob = await person("bob");
    server.chat.setOwner(alice.key, { username: "alice" });
    expect(await bob.page.evaluate((url) => window.dmHarness.join(url), server.url)).toMatchObject({ status: "active" });
    for (const side of [alice, bob]) {
      expect(await side.page.evaluate((url) => window.dmHarness.publishBoxKey(url), server.url)).toBe(200);
      await side.page.evaluate(() => window.dmHarness.mount());
    }
    await expect.poll(() => alice.page.getByText("No direct messages yet").count()).toBe(1);

    await alice.page.evaluate(([url, key]) => window.dmHarness.sendFriendRequest(url, key), [server.url, bob.key] as const);
    await bob.page.getByText("INCOMING FRIEND REQUESTS").waitFor();
    await bob.page.getByTestId("friend-request").getByText("alice").waitFor();
    await bob.page.getByRole("button", { name: "Accept" }).click();

    // Each side now lists the other, with the box key the server knows.
    const aliceRow = alice.page.locator(`[data-testid="dm-friend-row"][data-friend="${bob.key}"]`);
    await aliceRow.waitFor();
    await bob.page.locator(`[data-testid="dm-friend-row"][data-friend="${alice.key}"]`).waitFor();
    const bobAsFriend = (await alice.page.evaluate(() => window.dmHarness.friends()))[0]!;
    expect(bobAsFriend).toMatchObject({ publicKey: bob.key, username: "bob", relayServerUrl: server.url });
    expect(bobAsFriend.encryptionPublicKey).not.toBe("");

    await aliceRow.click();
    const composer = alice.page.getByPlaceholder("Message @bob");
    await composer.fill("hello bob, this stays between us");
    await composer.press("Enter");
    await alice.page.locator(".message-row").getByText("hello bob, this stays between us").waitFor();
    await expect.poll(() => (server.friends as FriendsControls).relayed().length).toBe(1);

    // The relay holds only the envelope: neither the text nor the payload's prefix.
    const [stored] = (server.friends as FriendsControls).relayed();
    expect(stored!.senderId).toBe(alice.key);
    expect(stored!.content).not.toContain("hello");
    expect(Buffer.from(stored!.content, "base64").toString("latin1")).not.toContain("lm1:");
    // Nonce, tag and a padded payload of 256 bytes.
    expect(Buffer.from(stored!.content, "base64").length).toBe(24 + 16 + 256);

    // Bob sees the unread count, opens the conversation and reads the text.
    const bobRow = bob.page.locator(`[data-testid="dm-friend-row"][data-friend="${alice.key}"]`);
    await bobRow.getByTestId("dm-unread").getByText("1").waitFor();
    await bobRow.click();
    await bob.page.locator(".message-row").getByText("hello bob, this stays between us").waitFor();
    await expect.poll(() => bobRow.getByTestId("dm-unread").count()).toBe(0);

    // And the answer goes the other way.
    const reply = bob.page.getByPlaceholder("Message @alice");
    await reply.fill("got it");
    await reply.press("Enter");
    await alice.page.locator(".message-row").getByText("got it").waitFor();
    await expect.poll(() => alice.page.locator(".send-status").count()).toBe(0);

    // Alice edits her message from the empty composer; Bob's side shows the new text as edited.
    await composer.click();
    await composer.press("ArrowUp");
    const editor = alice.page.locator(".inline-editor textarea");
    await editor.fill("hello bob, edited");
    await editor.press("Enter");
    const bobsRow = bob.page.locator(".message-row", { hasText: "hello bob, edited" });
    await bobsRow.waitFor();
    await bobsRow.locator(".edited-mark").waitFor();
    expect(await bob.page.getByText("hello bob, this stays between us").count()).toBe(0);

    // Bob reacts with a standard emoji; the reaction reaches Alice as a sealed entry too.
    await bobsRow.hover();
    await bobsRow.getByRole("button", { name: "Add reaction" }).click();
    await bob.page.getByLabel("Search emoji").fill("thumbs up");
    await bob.page.getByLabel("Search emoji").press("Enter");
    await alice.page.locator(".message-row", { hasText: "hello bob, edited" }).locator(".reaction-chip").waitFor();
    expect(await bob.page.locator(".message-row", { hasText: "hello bob, edited" }).locator(".reaction-chip.mine").count()).toBe(1);
  });
});
