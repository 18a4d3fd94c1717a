// Server administration screens in headless Chromium against the local community server, for
// what the server enforces: the audit log pages through rows of one time, a timed ban leaves
// the ban list at its time, the moderation and notification switches take effect, a deleted
// group takes its channels along, new members get the default roles on approval, and an emoji
// picture goes up and comes back. The server's clock is the test's.
import { generateKeyPairSync, sign } from "node:crypto";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import type { Page } from "playwright-core";
import { startCommunityServer, type CommunityServer, type TestUser } from "../../../testing/community-server/server.mjs";
import type { AdminExtraControls } from "../../../testing/community-server/admin-extra.mjs";
import type { FriendsControls } from "../../../testing/community-server/friends.mjs";
import { openHarness, startPageHost, type HarnessPage, type PageHost } from "./adminSession";

const HOUR = 3_600_000;
let clock = Date.now();
let host: PageHost;
let server: CommunityServer;
let harness: HarnessPage;
let page: Page;
let mod: TestUser;

beforeAll(async () => {
  server = await startCommunityServer({ now: () => clock });
  host = await startPageHost();
  harness = await openHarness(host, server);
  page = harness.page;
  server.chat.setOwner(harness.viewerKey, { username: "olga" });
  mod = server.chat.createUser({ username: "ada", role: "admin" });
});

afterAll(async () => {
  await host?.close();
  await server?.close();
});

const openTab = (tab: string) => harness.open(tab);
const closeScreen = () => harness.close();
const iso = (time: number) => new Date(time).toISOString();
const memberRecord = async (key: string) =>
  ((await mod.call("GET", "/members")).body as { publicKey: string; customRoles: { id: string }[] }[]).find((m) => m.publicKey === key);

// Someone outside the server who asks to join with a signed request.
function stranger(username: string) {
  const { publicKey: pub, privateKey } = generateKeyPairSync("ed25519");
  const publicKey = pub.export({ format: "jwk" }).x as string;
  return {
    publicKey,
    async join(): Promise<{ status?: string }> {
      clock += 1; // a signature is good once
      const timestamp = iso(clock);
      const signature = sign(null, Buffer.from(`join:${publicKey}:${timestamp}`), privateKey).toString("base64url");
      const response = await fetch(`${server.url}/join`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ publicKey, username, timestamp, signature }),
      });
      return response.json();
    },
  };
}

describe("audit log", () => {
  test("52 entries, four of them in the millisecond where the first page ends: Load more shows all 52", async () => {
    const extra = server.adminExtra as AdminExtraControls;
    const base = clock;
    for (let i = 0; i < 52; i += 1) {
      clock = base + (i < 4 ? 0 : i);
      extra.record({ activityName: "leave", actor: { username: `u${i}`, publicKey: `k${i}` } });
    }
    clock = base + 60_000;
    await openTab("audit-log");
    const log = page.getByTestId("audit-log");
    await log.getByText("u51 left the server").waitFor();
    await page.getByRole("button", { name: "Load more" }).click();
    await log.getByText("u0 left the server").waitFor();
    const texts = await log.locator("> div > span:first-child").allTextContents();
    expect(texts).toHaveLength(52);
    expect(new Set(texts).size).toBe(52);
    expect(await page.getByRole("button", { name: "Load more" }).count()).toBe(0);
    await closeScreen();
  });
});

describe("moderation", () => {
  test("a ban for an hour is listed until its time and then is gone; the person may join again", async () => {
    const person = stranger("spammer");
    expect((await person.join()).status).toBe("active");
    await mod.call("POST", "/admin/ban", { targetPublicKey: person.publicKey, reason: "spam", banType: "duration", banUntil: iso(clock + HOUR) });
    await openTab("moderation");
    await page.getByText("Banned members").waitFor();
    await page.getByText("spammer", { exact: true }).waitFor();
    expect(await page.getByText(/^Until /).count()).toBe(1);
    await closeScreen();

    clock += HOUR;
    await openTab("moderation");
    await page.getByText("No one is currently banned.").waitFor();
    await closeScreen();
    expect((await person.join()).status).toBe("active");
  });

  test("the switches take effect: roles are kept through a kick, and new direct messages are refused", async () => {
    server.chat.setRoles([{ id: "regulars", name: "Regulars", color: "#68d391", permissions: [] }]);
    const person = stranger("returner");
    await person.join();
    server.chat.setMemberRoles(person.publicKey, ["regulars"]);

    await openTab("moderation");
    const keep = page.getByRole("switch", { name: "Keep roles when a member rejoins" });
    await expect.poll(() => keep.isEnabled()).toBe(true);
    await keep.click();
    await page.getByText("Roles are kept when someone is kicked, banned or leaves — they come back with exactly what they had.").waitFor();
    const dms = page.getByRole("switch", { name: "Disable direct messages" });
    await dms.click();
    await page.getByText("New direct messages sent through this server are refused. Existing conversations and friend requests are unaffected.").waitFor();
    await closeScreen();

    await mod.call("POST", "/admin/kick", { targetPublicKey: person.publicKey });
    expect((await person.join()).status).toBe("active");
    expect((await memberRecord(person.publicKey))?.customRoles.map((r) => r.id)).toEqual(["regulars"]);

    const ann = server.chat.createUser({ username: "ann" });
    const bob = server.chat.createUser({ username: "bob" });
    (server.friends as FriendsControls).befriend(ann.publicKey, bob.publicKey);
    const timestamp = iso(clock);
    const sent = await ann.call("POST", "/relay/dm", {
      senderId: ann.publicKey, recipientId: bob.publicKey, timestamp, content: "aGk=", signature: ann.sign(`dm:${bob.publicKey}:${timestamp}:aGk=`),
    });
    expect(sent).toEqual({ status: 403, body: { error: "Direct messages are disabled on this server" } });
  });

  test("notifying about every message by default reaches a member who has not chosen", async () => {
    const member = server.chat.createUser({ username: "follower" });
    await openTab("notifications");
    const every = page.getByRole("switch", { name: "Notify members about every message by default" });
    await expect.poll(() => every.isEnabled()).toBe(true);
    await every.click();
    await page.getByText("Saved!").waitFor();
    await closeScreen();
    expect((await member.call("GET", "/me/notification-prefs")).body).toMatchObject({ serverDefaultAll: true, allMessages: null });
  });
});

describe("channel groups", () => {
  test("deleting a group deletes its channels; restoring one of them brings the group back", async () => {
    const member = server.chat.createUser({ username: "viewer" });
    const group = (await mod.call("POST", "/channel-groups", { name: "Games" })).body as { id: string };
    await mod.call("POST", "/channels", { name: "chess", groupId: group.id });
    await mod.call("POST", "/channels", { name: "go", groupId: group.id });

    await openTab("channels");
    const row = page.getByTestId("group-row").filter({ hasText: "Games" });
    await row.getByRole("button", { name: "Delete", exact: true }).click();
    await page.getByRole("button", { name: "Delete Group" }).click();
    await page.getByText(/^2 channels still deleted · deleted by olga · /).waitFor();
    await page.getByText(/^0 messages · deleted by olga · /).first().waitFor();
    expect(await page.getByTestId("group-row").filter({ hasText: "Games" }).count()).toBe(0);
    const names = ((await member.call("GET", "/channels")).body as { name: string }[]).map((c) => c.name);
    expect(names).not.toContain("chess");
    expect(names).not.toContain("go");

    await page.getByTestId("deleted-row").filter({ hasText: /^chess/ }).getByRole("button", { name: "Restore" }).click();
    await page.getByTestId("group-row").filter({ hasText: "Games" }).waitFor();
    await page.getByText("No deleted channel groups.").waitFor();
    expect(((await member.call("GET", "/channels")).body as { name: string }[]).map((c) => c.name)).toContain("chess");
    expect(((await member.call("GET", "/channels")).body as { name: string }[]).map((c) => c.name)).not.toContain("go");
    await closeScreen();
  });
});

describe("new members", () => {
  test("a role chosen under New Member Roles is given on approval, and the audit log says so", async () => {
    server.chat.setRoles([{ id: "newcomers", name: "Newcomers", color: "#4299e1", permissions: [] }]);
    await openTab("default-roles");
    await page.getByRole("checkbox", { name: /Newcomers/ }).check();
    await page.getByRole("button", { name: "Save", exact: true }).click();
    await page.getByText("Saved!").waitFor();
    await closeScreen();

    server.chat.setRequireApproval(true);
    const person = stranger("newbie");
    expect((await person.join()).status).toBe("awaiting_to_join");
    await page.evaluate((url) => window.adminHarness.openJoinRequests(url, "Test Server"), server.url);
    await page.getByText("newbie", { exact: true }).waitFor();
    await page.getByRole("button", { name: "Approve" }).click();
    await page.getByText("No pending requests").waitFor();
    await closeScreen();
    server.chat.setRequireApproval(false);
    expect((await memberRecord(person.publicKey))?.customRoles.map((r) => r.id)).toEqual(["newcomers"]);

    await openTab("audit-log");
    await page.getByText('olga approved newbie, who automatically received the default role "Newcomers"').waitFor();
    await closeScreen();
  });
});

describe("custom emoji", () => {
  test("a cropped picture goes up and is shown from the server; bytes that are no picture are refused", async () => {
    const png = await page.evaluate(() => {
      const canvas = document.createElement("canvas");
      canvas.width = canvas.height = 96;
      const context = canvas.getContext("2d")!;
      context.fillStyle = "#e53e3e";
      context.fillRect(0, 0, 96, 96);
      context.fillStyle = "#ecc94b";
      context.fillRect(24, 24, 48, 48);
      return canvas.toDataURL("image/png").split(",")[1];
    });
    await page.evaluate((url) => window.adminHarness.openEmojiManager(url), server.url);
    await page.getByText("No custom emojis yet.").waitFor();
    await page.getByPlaceholder("e.g. pogchamp").fill("party");
    await page.locator('input[type="file"]').setInputFiles({ name: "party.png", mimeType: "image/png", buffer: Buffer.from(png, "base64") });
    await page.getByRole("button", { name: "Confirm crop" }).click();
    await page.getByRole("button", { name: "Upload" }).click();
    await page.getByText(":party:").waitFor();
    const shown = page.locator("table img").first();
    await expect.poll(() => shown.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe(64);
    await closeScreen();

    const stored = ((await mod.call("GET", "/emojis?v=")).body.emojis as { name: string; url: string }[]).find((e) => e.name === "party")!;
    const served = await fetch(server.url + stored.url);
    expect([served.headers.get("content-type"), served.headers.get("x-content-type-options")]).toEqual(["image/webp", "nosniff"]);

    const form = new FormData();
    form.append("name", "sneaky");
    form.append("file", new Blob(["<script>alert(1)</script>"], { type: "image/webp" }), "sneaky.webp");
    const refused = await fetch(`${server.url}/emojis`, { method: "POST", headers: { Authorization: `Bearer ${mod.token}` }, body: form });
    expect([refused.status, await refused.json()]).toEqual([400, { error: "The file is not a WebP, PNG, JPEG or GIF picture" }]);
  });
});
