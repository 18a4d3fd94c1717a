// The log browser in headless Chromium, opened with "?view=log-browser" against the local
// community server: the owner's server, the merged view, a narrowed message view, a filter the
// server cannot read, and paging through records of one time. The page is served from its
// sources by Vite.
import { generateKeyPairSync } from "node:crypto";
import { afterAll, beforeAll, expect, test } from "vitest";
import type { Browser } from "playwright-core";
import { startCommunityServer, type CommunityServer } from "../../../testing/community-server/server.mjs";
import type { AdminExtraControls } from "../../../testing/community-server/admin-extra.mjs";
import type { HistoryControls } from "../../../testing/community-server/chat-history.mjs";
import { startPageHost, type PageHost } from "./adminSession";

let host: PageHost;
let community: CommunityServer;
let browser: Browser;
let pageUrl: string;
// The server's clock: the real time unless a test holds it.
let heldTime: number | null = null;

beforeAll(async () => {
  community = await startCommunityServer({ port: 0, now: () => heldTime ?? Date.now() });
  host = await startPageHost();
  browser = host.browser;
  pageUrl = host.url;
});

afterAll(async () => {
  await host?.close();
  await community?.close();
});

// A stored identity whose session token the test issues on the server directly.
function storedIdentity(serverUrl: string, issueToken: (publicKey: string) => string) {
  const signing = generateKeyPairSync("ed25519");
  const box = generateKeyPairSync("x25519");
  const publicKey = signing.publicKey.export({ format: "jwk" }).x as string;
  const boxJwk = box.privateKey.export({ format: "jwk" });
  return {
    publicKey,
    text: JSON.stringify({
      publicKey,
      username: "olga",
      servers: [{ id: "s1", name: "Test Server", url: serverUrl }],
      sessionTokens: { [serverUrl]: issueToken(publicKey) },
      favGifs: [],
      encryptionPublicKey: Buffer.from(boxJwk.x as string, "base64url").toString("base64"),
      privateKeyB64: (signing.privateKey.export({ format: "der", type: "pkcs8" }) as Buffer).toString("base64"),
      encryptionPrivateKeyB64: Buffer.from(boxJwk.d as string, "base64url").toString("base64"),
    }),
  };
}

test("an owner browses the server's records", async () => {
  const identity = storedIdentity(community.url, community.issueToken);
  community.chat.setOwner(identity.publicKey, { username: "olga" });
  const max = community.chat.createUser({ username: "max" });
  const channels = (await max.call("GET", "/channels")).body as { id: string; name: string }[];
  const general = channels.find((c) => c.name === "general")!.id;
  (community.history as HistoryControls).seed(general, 3, { senderId: max.publicKey, senderName: "max", endAt: Date.now() - 60_000 });
  (community.adminExtra as AdminExtraControls).record({
    activityName: "kick",
    actor: { username: "olga", publicKey: identity.publicKey },
    target: { username: "max", publicKey: max.publicKey },
    reason: "spam",
  });

  const context = await browser.newContext();
  await context.addInitScript((text) => localStorage.setItem("lumetta-identity", text), identity.text);
  const page = await context.newPage();
  await page.goto(`${pageUrl}?view=log-browser`);
  await page.getByText("Lumetta — Log Browser").waitFor({ timeout: 60_000 });
  await page.getByRole("button", { name: "Test Server" }).waitFor();
  await page.getByText("olga kicked max (spam)").waitFor();
  // Channels and people by their names, not by id and key.
  await page.getByText("#general · max: message 3").waitFor();
  expect(await page.getByText(`#${general} · ${max.publicKey.slice(0, 8)}…: message 3`).count()).toBe(0);

  await page.getByRole("button", { name: "Messages" }).click();
  await page.getByRole("button", { name: "User" }).click();
  await page.getByRole("option", { name: /^max \(/ }).click();
  await page.getByText("message 1", { exact: true }).waitFor();
  expect(await page.getByTestId("log-row").count()).toBe(3);
  expect((await page.getByTestId("log-row").first().textContent()) ?? "").toMatch(/^#general · max · /);

  await page.getByLabel("Filter").fill("content ~ ");
  await page.getByRole("alert").waitFor();
  expect(await page.getByRole("alert").textContent()).toMatch(/filter/);
  await page.getByRole("button", { name: "Clear" }).click();
  await page.getByText("message 2", { exact: true }).waitFor();
  await context.close();
});

test("Load more in the timeline keeps the records that share a time with the last row shown", async () => {
  const identity = storedIdentity(community.url, community.issueToken);
  community.chat.setOwner(identity.publicKey, { username: "olga" });
  const extra = community.adminExtra as AdminExtraControls;
  const earlier = extra.audit.entries.length;
  // An hour ago: 48 records a millisecond apart after four in one millisecond.
  const base = Date.now() - 3_600_000;
  for (let i = 0; i < 52; i += 1) {
    heldTime = base + (i < 4 ? 0 : i);
    extra.record({ activityName: "leave", actor: { username: `u${i}`, publicKey: `k${i}` } });
  }
  heldTime = null;

  const context = await browser.newContext();
  await context.addInitScript((text) => localStorage.setItem("lumetta-identity", text), identity.text);
  const page = await context.newPage();
  await page.goto(`${pageUrl}?view=log-browser`);
  await page.getByRole("button", { name: "Timeline" }).click();
  await page.getByText("u51 left the server").waitFor({ timeout: 60_000 });
  await page.getByRole("button", { name: "Load more" }).click();
  await page.getByText("u0 left the server").waitFor();
  const rows = await page.getByTestId("log-row").allTextContents();
  expect(rows).toHaveLength(earlier + 52);
  expect(new Set(rows.filter((text) => / left the server/.test(text))).size).toBe(52);
  expect(await page.getByRole("button", { name: "Load more" }).count()).toBe(0);
  await context.close();
});
