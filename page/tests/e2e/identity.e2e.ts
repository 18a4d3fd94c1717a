// Onboarding in headless Chromium without a host: create an identity, reload and find it
// again, then sign in to the local community server through the page's own API client.
// The page is served from its sources by Vite, so a test can reach the running modules.
import { afterAll, beforeAll, expect, test } from "vitest";
import { startDevServer, type DevServer } from "./devServer";
import type { Browser, Page } from "playwright-core";
import { startCommunityServer } from "../../../testing/community-server/server.mjs";
import type { CommunityServer } from "../../../testing/community-server/server.d.mts";
import { launchBrowser } from "./browser";

let vite: DevServer;
let community: CommunityServer;
let browser: Browser;
let pageUrl: string;

beforeAll(async () => {
  community = await startCommunityServer({ port: 0 });
  vite = await startDevServer();
  pageUrl = `${vite.origin}/`;
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await vite?.close();
  await community?.close();
});

const storedIdentity = (page: Page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem("lumetta-identity") ?? "null"));

test("create, reload, sign in", async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(pageUrl);
  // The first load waits for Vite to prepare the dependencies.
  await page.getByText("Create New Identity").waitFor({ timeout: 60_000 });

  await page.getByText("Create New Identity").click();
  await page.getByPlaceholder("Username...").fill("e2e-user");
  await page.getByText("Next").click();
  await page.getByPlaceholder("Passphrase...", { exact: true }).fill("correct horse");
  await page.getByPlaceholder("Confirm passphrase...").fill("correct horse");
  const download = page.waitForEvent("download");
  await page.getByText("Create Identity").click();
  const file = await download;
  expect(file.suggestedFilename()).toBe("lumetta-identity-e2e-user.json");
  await page.getByTestId("main-screen").waitFor();

  const created = await storedIdentity(page);
  expect(created.username).toBe("e2e-user");
  expect(created.publicKey).toMatch(/^[A-Za-z0-9_-]{43}$/);
  expect(typeof created.privateKeyB64).toBe("string");

  await page.reload();
  await page.getByTestId("main-screen").waitFor();
  expect(await page.getByTestId("onboarding").count()).toBe(0);

  // The same module instance the application uses, configured by the identity gate. Passed as
  // text so that the test runner does not rewrite the dynamic import.
  const token: string = await page.evaluate(
    `import("/src/core/api/index.ts").then((api) => api.authenticateServer(${JSON.stringify(community.url)}))`,
  );
  expect(community.tokenOwner(token)).toBe(created.publicKey);
  expect(community.requests("POST /auth/verify")).toBe(1);
  expect((await storedIdentity(page)).sessionTokens).toEqual({ [community.url]: token });
  await context.close();
});

test("a large photo chosen at onboarding is kept as a 256-pixel square", async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(pageUrl);
  await page.getByText("Create New Identity").waitFor({ timeout: 60_000 });
  // A photo of several megabytes: noise does not compress.
  const png: string = await page.evaluate(async () => {
    const canvas = document.createElement("canvas");
    canvas.width = 2400;
    canvas.height = 1600;
    const context2d = canvas.getContext("2d")!;
    const pixels = context2d.createImageData(canvas.width, canvas.height);
    for (let i = 0; i < pixels.data.length; i += 1) pixels.data[i] = (i % 4 === 3 ? 255 : Math.random() * 256) | 0;
    context2d.putImageData(pixels, 0, 0);
    return canvas.toDataURL("image/png").split(",")[1]!;
  });
  const buffer = Buffer.from(png, "base64");
  expect(buffer.length).toBeGreaterThan(4_500_000);

  await page.getByText("Create New Identity").click();
  await page.getByPlaceholder("Username...").fill("photo-user");
  await page.getByTestId("identity-picture-input").setInputFiles({ name: "photo.png", mimeType: "image/png", buffer });
  await page.getByText("Change Photo").waitFor();
  await page.getByText("Next").click();
  await page.getByPlaceholder("Passphrase...", { exact: true }).fill("correct horse");
  await page.getByPlaceholder("Confirm passphrase...").fill("correct horse");
  const download = page.waitForEvent("download");
  await page.getByText("Create Identity").click();
  await download;
  await page.getByTestId("main-screen").waitFor();

  const { pfp } = await storedIdentity(page);
  expect(pfp).toMatch(/^data:image\/(webp|jpeg);base64,/);
  expect(pfp.length).toBeLessThan(200_000);
  const size = await page.evaluate(async (source) => {
    const image = new Image();
    image.src = source;
    await image.decode();
    return [image.naturalWidth, image.naturalHeight];
  }, pfp);
  expect(size).toEqual([256, 256]);
  await context.close();
});
