// Server administration flows in headless Chromium against the local community server: Escape
// in a dialog over the settings, a bot edited by someone who cannot see all its channels, and
// the role tabs (a role named "Member", a 3-digit colour, new member roles for a non-owner).
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test } from "vitest";
import type { Page } from "playwright-core";
import { startCommunityServer, type CommunityServer, type TestUser } from "../../../testing/community-server/server.mjs";
import { ok, openHarness, startPageHost, type HarnessPage, type PageHost } from "./adminSession";

let host: PageHost;
let server: CommunityServer;
let harness: HarnessPage;
let page: Page;
let owner: TestUser;
let viewerKey = "";

beforeAll(async () => {
  host = await startPageHost();
});

afterAll(async () => {
  await host?.close();
});

// A fresh server for each test, its owner a second user; the page signs in as a plain member.
beforeEach(async () => {
  server = await startCommunityServer();
  owner = server.chat.createUser({ username: "olga", role: "owner" });
  harness = await openHarness(host, server);
  page = harness.page;
  viewerKey = harness.viewerKey;
  server.chat.admitMember(viewerKey, { username: "vera" });
});

afterEach(async () => {
  await harness?.context.close();
  await server?.close();
});

const open = (tab: string) => harness.open(tab);
// A dialog opened over the settings hides them from assistive technology (aria-hidden) while
// they stay open on screen, so they are found hidden or not.
const settings = () => page.getByRole("dialog", { name: "Server Settings", includeHidden: true });
const asOwner = () => server.chat.setOwner(viewerKey, { username: "vera" });

/** Gives the viewer a role with these permissions, ranked above the server's other roles. */
function withPermissions(permissions: string[], others: { id: string; name: string; color?: string; permissions?: string[] }[] = []) {
  server.chat.setRoles([{ id: "staff", name: "Staff", color: "#38b2ac", permissions }, ...others]);
  server.chat.setMemberRoles(viewerKey, ["staff"]);
}

describe("Escape over the server settings", () => {
  test("reaches only the innermost dialog or menu; the settings close on it only when nothing is open over them", async () => {
    asOwner();
    await ok(owner.call("PATCH", "/server-settings", { botsEnabled: true }));
    await open("bots");
    await page.getByRole("button", { name: "New bot" }).click();
    const editor = page.getByRole("dialog", { name: "New bot" });
    await editor.getByPlaceholder("Scout").fill("Half_typed");
    await page.keyboard.press("Escape");
    expect(await settings().isVisible()).toBe(true);
    expect(await editor.getByPlaceholder("Scout").inputValue()).toBe("Half_typed");
    await page.screenshot({ path: "/tmp/adminpage-escape-editor.png" });
    await editor.getByRole("button", { name: "Close" }).click();

    await page.getByRole("button", { name: "Turn bots off" }).click();
    const confirm = page.getByRole("dialog", { name: "Turn bots off?" });
    await confirm.waitFor();
    await page.keyboard.press("Escape");
    expect(await confirm.isVisible()).toBe(true);
    expect(await settings().isVisible()).toBe(true);
    await confirm.getByRole("button", { name: "Cancel" }).click();

    // A menu opened in the settings closes on Escape by itself.
    await page.getByRole("button", { name: "Members & Roles" }).click();
    const row = page.getByText("olga", { exact: true });
    await row.click({ button: "right" });
    const menu = page.getByTestId("context-menu");
    await menu.waitFor();
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });
    expect(await settings().isVisible()).toBe(true);

    // So does the list of roles to add to a member.
    await page.getByTestId("member-role-row").filter({ hasText: "olga" }).getByTitle("Add role").click();
    const picker = page.getByRole("listbox");
    await picker.waitFor();
    await page.keyboard.press("Escape");
    await picker.waitFor({ state: "detached" });
    expect(await settings().isVisible()).toBe(true);

    // So does a profile card opened from a row of the settings.
    await page.getByRole("button", { name: "olga", exact: true }).click();
    const card = page.getByTestId("profile-card");
    await card.waitFor();
    await page.keyboard.press("Escape");
    await card.waitFor({ state: "detached" });
    expect(await settings().isVisible()).toBe(true);

    await page.keyboard.press("Escape");
    await settings().waitFor({ state: "detached" });
  });
});

describe("bots", () => {
  test("editing a bot keeps its grants on channels the editor cannot see", async () => {
    withPermissions(["manage_bots"]);
    await ok(owner.call("PATCH", "/server-settings", { botsEnabled: true }));
    const lobby = await ok(owner.call("POST", "/channels", { name: "lobby", type: "text" }));
    const hidden = await ok(owner.call("POST", "/channels", { name: "staff-only", type: "text", visibility: "private" }));
    const created = await ok(
      owner.call("POST", "/bots", {
        name: "Scout",
        purpose: "Keeps the minutes.",
        description: "",
        sendsToExternalAi: false,
        canSeeMembers: false,
        canMentionBroadcast: false,
        grants: [
          { channelId: lobby.id, level: "addressed", includeEarlierHistory: false },
          { channelId: hidden.id, level: "read", includeEarlierHistory: true },
        ],
      }),
    );

    await open("bots");
    await page.getByRole("button", { name: "Edit" }).click();
    const editor = page.getByRole("dialog", { name: "Edit Scout" });
    await editor.getByPlaceholder("Optional").fill("Now with a description");
    expect(await editor.textContent()).not.toContain("staff-only");
    await editor.getByRole("button", { name: "Save changes" }).click();
    await editor.waitFor({ state: "detached" });

    const [bot] = await ok(owner.call("GET", "/bots"));
    expect(bot.id).toBe(created.id);
    expect(bot.description).toBe("Now with a description");
    const grants = bot.grants.map((g: { channelId: string; level: string; includesEarlierHistory: boolean }) => [g.channelId, g.level, g.includesEarlierHistory]);
    expect(grants).toEqual([
      [lobby.id, "addressed", false],
      [hidden.id, "read", true],
    ]);
  });
});

describe("roles", () => {
  test("a new role named Member is stored when the editor says Saved!", async () => {
    asOwner();
    server.chat.setRoles([{ id: "mods", name: "Mods", color: "#38b2ac", permissions: [] }]);
    await open("roles");
    await page.getByRole("button", { name: "Add Role" }).click();
    const name = page.getByRole("textbox", { name: "Name of New Role" });
    await name.fill("Member");
    await name.blur();
    await page.getByRole("button", { name: "Save Changes" }).click();
    await expect.poll(() => page.getByTestId("roles-status").textContent()).toBe("Saved!");
    const roles = await ok(owner.call("GET", "/roles"));
    expect(roles.map((r: { name: string }) => r.name).sort()).toEqual(["Member", "Mods"]);
  });

  test("a 3-digit colour survives the colour picker opening and closing unchanged", async () => {
    asOwner();
    server.chat.setRoles([{ id: "mods", name: "Mods", color: "#abc", permissions: [] }]);
    await open("roles");
    const swatch = page.getByLabel("Colour of Mods");
    expect(await swatch.inputValue()).toBe("#aabbcc");
    await swatch.focus();
    await swatch.blur();
    await page.getByTestId("role-details").getByRole("checkbox", { name: "Kick Members" }).check();
    await page.getByRole("button", { name: "Save Changes" }).click();
    await expect.poll(() => page.getByTestId("roles-status").textContent()).toBe("Saved!");
    const [mods] = await ok(owner.call("GET", "/roles"));
    expect(mods).toMatchObject({ name: "Mods", color: "#abc", permissions: ["kick_members"] });
  });

  test("a non-owner gives new members a role ranked below their own, and not one above or beside it", async () => {
    withPermissions(
      ["manage_default_roles", "kick_members"],
      [
        { id: "greeters", name: "Greeters", color: "#68d391", permissions: ["kick_members"] },
        { id: "bouncers", name: "Bouncers", color: "#e53e3e", permissions: ["ban_members"] },
      ],
    );
    await open("default-roles");
    const greeters = page.getByRole("checkbox", { name: /Greeters/ });
    await greeters.waitFor();
    expect(await page.getByRole("checkbox", { name: /Staff/ }).isDisabled()).toBe(true);
    expect(await page.getByRole("checkbox", { name: /Bouncers/ }).isDisabled()).toBe(true);
    expect(await page.getByText("You can’t add this: it grants Ban Members, which you don’t hold.").count()).toBe(1);
    await greeters.check();
    await page.getByRole("button", { name: "Save", exact: true }).click();
    await expect.poll(() => page.getByText("Saved!").count()).toBe(1);
    await page.screenshot({ path: "/tmp/adminpage-default-roles.png" });
    expect((await ok(owner.call("GET", "/server-settings/default-roles"))).roleIds).toEqual(["greeters"]);
  });
});

describe("dialogs of the server menu and the member list", () => {
  test("Escape closes the emoji manager, but not the join requests, a moderation dialog or a channel's access; the menu shows who waits", async () => {
    asOwner();
    const member = server.chat.createUser({ username: "mo" });
    const lobby = await ok(owner.call("POST", "/channels", { name: "lobby", type: "text" }));
    const menuDialog = (name: "emoji" | "join-requests") => page.evaluate(([url, which]) => window.adminHarness.openMenuDialog(url, which), [server.url, name] as const);

    await menuDialog("emoji");
    const emoji = page.getByRole("dialog", { name: "Server Emojis" });
    await emoji.waitFor();
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("placeholder"))).toBe("e.g. pogchamp");
    await page.keyboard.press("Escape");
    await emoji.waitFor({ state: "detached" });

    await menuDialog("join-requests");
    const requests = page.getByRole("dialog", { name: "Join Requests" });
    await page.getByText("No pending requests").waitFor();
    await page.keyboard.press("Escape");
    expect(await requests.isVisible()).toBe(true);
    await page.getByTestId("join-requests-backdrop").click({ position: { x: 10, y: 10 } });
    await requests.waitFor({ state: "detached" });

    await page.evaluate(([url, key]) => window.adminHarness.openModeration(url, "timeout", key, "mo"), [server.url, member.publicKey] as const);
    const timeout = page.getByRole("dialog", { name: "Timeout mo" });
    await timeout.waitFor();
    await page.keyboard.press("Escape");
    expect(await timeout.isVisible()).toBe(true);
    await harness.close();

    await page.evaluate(([url, id, key]) => window.adminHarness.openChannelAccess(url, id, key), [server.url, String(lobby.id), viewerKey] as const);
    const access = page.getByRole("dialog", { name: "Who can access #lobby" });
    await access.waitFor();
    await page.keyboard.press("Escape");
    expect(await access.isVisible()).toBe(true);
    await harness.close();

    await page.evaluate((url) => window.adminHarness.openServerMenu(url, 3), server.url);
    expect(await page.getByTestId("join-request-badge").textContent()).toBe("3");
  });
});

describe("member pane", () => {
  test("lists the server's bots and webhooks before the offline members; pressing one opens its card", async () => {
    asOwner();
    await ok(owner.call("PATCH", "/server-settings", { botsEnabled: true }));
    const lobby = await ok(owner.call("POST", "/channels", { name: "lobby", type: "text" }));
    const bot = { purpose: "Keeps the minutes.", description: "", sendsToExternalAi: false, canSeeMembers: false, canMentionBroadcast: false, grants: [] };
    await ok(owner.call("POST", "/bots", { ...bot, name: "Scout" }));
    const archivist = await ok(owner.call("POST", "/bots", { ...bot, name: "Archivist" }));
    await ok(owner.call("PATCH", `/bots/${archivist.id}`, { enabled: false }));
    await ok(owner.call("POST", "/webhooks", { name: "Deploys", channelId: lobby.id, provider: "gitlab" }));
    // Nobody holds a live connection here, so both members are offline.

    await page.evaluate((url) => window.adminHarness.openMemberPane(url), server.url);
    const headers = page.getByTestId("member-group").locator("> div:first-child");
    await expect.poll(() => headers.allTextContents()).toEqual(["Bots — 2", "Webhooks — 1", "Offline — 2"]);
    expect(await page.getByTestId("bot-row").allTextContents()).toEqual(["ArchivistDisabled", "Scout"]);
    expect(await page.getByTestId("webhook-row").allTextContents()).toEqual(["Deploys HookGitLab → #lobby"]);
    await page.screenshot({ path: "/tmp/adminpage-member-pane.png" });

    await page.getByTestId("bot-row").filter({ hasText: "Scout" }).click();
    const card = page.getByRole("dialog", { name: "Bot" });
    await card.waitFor();
    expect(await card.textContent()).toContain("Keeps the minutes.");
    await card.getByRole("button", { name: "Close" }).click();
    await page.getByTestId("webhook-row").click();
    expect(await page.getByTestId("webhook-card").textContent()).toContain("#lobby");
  });
});
