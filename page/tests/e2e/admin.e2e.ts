// Server administration in headless Chromium against the local community server: the owner
// grants a role a permission and the change holds after the dialog opens again.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import type { Page } from "playwright-core";
import { startCommunityServer, type CommunityServer, type TestUser } from "../../../testing/community-server/server.mjs";
import { openHarness, startPageHost, type PageHost } from "./adminSession";

let host: PageHost;
let server: CommunityServer;
let page: Page;
let moderator: TestUser;

beforeAll(async () => {
  server = await startCommunityServer();
  host = await startPageHost();
  const harness = await openHarness(host, server);
  page = harness.page;
  server.chat.setOwner(harness.viewerKey, { username: "olga" });
  server.chat.setRoles([{ id: "mods", name: "Mods", color: "#38b2ac", permissions: [] }]);
  moderator = server.chat.createUser({ username: "mo" });
  server.chat.setMemberRoles(moderator.publicKey, ["mods"]);
});

afterAll(async () => {
  await host?.close();
  await server?.close();
});

describe("roles", () => {
  test("the owner gives a role a permission; the member holds it and the editor shows it again", async () => {
    await page.evaluate((url) => window.adminHarness.open(url, "roles"), server.url);
    const dialog = page.getByRole("dialog", { name: "Server Settings" });
    await expect.poll(() => dialog.getByRole("button", { name: "Roles", exact: true }).getAttribute("aria-current")).toBe("page");
    const details = page.getByTestId("role-details");
    await details.waitFor();
    expect(await details.textContent()).toContain("Mods");
    const kick = details.getByRole("checkbox", { name: "Kick Members" });
    expect(await kick.isChecked()).toBe(false);

    await kick.check();
    await page.getByRole("button", { name: "Save Changes" }).click();
    await expect.poll(() => page.getByTestId("roles-status").textContent()).toBe("Saved!");

    expect((await moderator.call("GET", "/me/permissions")).body.permissions).toEqual(["kick_members"]);
    const log = (server.admin as { auditLog(): { activityName: string; metadata?: Record<string, unknown> }[] }).auditLog();
    expect(log.at(-1)).toMatchObject({ activityName: "role_permissions_changed", metadata: { roleName: "Mods", added: ["kick_members"] } });

    await page.evaluate(() => window.adminHarness.close());
    await page.evaluate((url) => window.adminHarness.open(url, "roles"), server.url);
    const again = page.getByTestId("role-details").getByRole("checkbox", { name: "Kick Members" });
    await again.waitFor();
    expect(await again.isChecked()).toBe(true);

    await page.getByRole("button", { name: "Audit Log" }).click();
    await page.getByTestId("audit-log").waitFor();
    expect(await page.getByTestId("audit-log").textContent()).toContain('olga changed permissions on "Mods": +kick_members');
  });
});
