// Helpers for flows driven through the real window: buttons by their text, fields by their
// placeholder, waits with the page's text in the failure, and a fresh identity on a server.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const ARTIFACTS = join(dirname(fileURLToPath(import.meta.url)), "../../../test-artifacts");

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function waitUntil(what, check, timeoutMs = 20_000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await check()) return;
    await sleep(100);
  }
  assert.fail(`timed out waiting for ${what}`);
}

export const call = (session, name, args) =>
  session.executeAsync(
    `const [name, args, done] = arguments;
     window.__LUMETTA_HOST__.invoke(name, args).then((value) => done({ value }), (error) => done({ error }));`,
    [name, args],
  );
export const present = (session, selector) => session.execute("return !!document.querySelector(arguments[0])", [selector]);
// A button by its text or its accessible name, within `scope` when given.
export const click = (session, name, scope = "body") =>
  session.execute(
    `const button = [...document.querySelectorAll(arguments[1] + " button")].find(
       (b) => b.textContent.trim() === arguments[0] || b.getAttribute("aria-label") === arguments[0]);
     if (!button || button.disabled) return false;
     button.click();
     return true;`,
    [name, scope],
  );
export const fill = (session, placeholder, value) =>
  session.execute(
    `const input = document.querySelector('input[placeholder="' + arguments[0] + '"]');
     if (!input) return false;
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, arguments[1]);
     input.dispatchEvent(new Event("input", { bubbles: true }));
     return true;`,
    [placeholder, value],
  );
export const channelNames = (session) =>
  session.execute(`return [...document.querySelectorAll('[data-testid="channel-row"]')].map((row) => row.textContent.trim());`);

export async function step(session, what, action, timeoutMs) {
  try {
    await waitUntil(what, () => action(session), timeoutMs);
  } catch (error) {
    const page = await session.execute("return document.body.innerText.slice(0, 500)").catch(() => "?");
    throw new Error(`${error.message}; the page shows: ${page}`);
  }
}

// WebKitWebDriver's screenshot can stay unanswered for good while some dialogs are shown (the
// settings dialog under Xvfb): after this long the display itself is captured instead.
const SCREENSHOT_TIMEOUT_MS = 20_000;

/** Saves what the window shows under test-artifacts/<name>.png. */
export async function saveScreenshot(session, name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  const file = join(ARTIFACTS, `${name}.png`);
  try {
    // Once one went unanswered, the driver's later ones wait behind it.
    if (session.screenshotStuck) throw new Error("no answer from the driver before");
    writeFileSync(file, Buffer.from(await session.screenshot(SCREENSHOT_TIMEOUT_MS), "base64"));
  } catch (error) {
    if (!/no answer from the driver/.test(String(error?.message))) throw error;
    session.screenshotStuck = true;
    execFileSync("sh", ["-c", `xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$0"`, file], { timeout: 30_000 });
  }
}

/** Onboards a fresh identity and joins the community server as its owner. */
export async function onboardAndJoin(session, community, username) {
  assert.deepEqual(await call(session, "keychain_get", { account: "identity" }), { value: null });
  await step(session, "the choose step", (s) => click(s, "Create New Identity"));
  await step(session, "the name field", (s) => fill(s, "Username...", username));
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
  await step(session, "the channels", async (s) => (await channelNames(s)).includes("general"));
}

/** Clicks a button or menu row by its text with the real mouse, where the user would see it. */
export async function clickShown(session, name) {
  const box = await session.execute(
    `const button = [...document.querySelectorAll("button")].find(
       (b) => (b.textContent.trim() === arguments[0] || b.getAttribute("aria-label") === arguments[0]) && !b.disabled);
     if (!button) return null;
     const r = button.getBoundingClientRect();
     const x = r.left + r.width / 2, y = r.top + r.height / 2;
     // Only once the user could hit it: not covered, not fading in.
     const hit = document.elementFromPoint(x, y);
     if (!hit || !button.contains(hit) || getComputedStyle(hit).pointerEvents === "none") return null;
     for (let e = button; e; e = e.parentElement) if (getComputedStyle(e).opacity !== "1") return null;
     return { x, y };`,
    [name],
  );
  if (!box) return false;
  await session.clickAt(box.x, box.y);
  return true;
}

/** The placeholder of the focused field, or what else holds the focus. */
export const focusedField = (session) =>
  session.execute(`const a = document.activeElement; return a?.getAttribute("placeholder") ?? a?.getAttribute("aria-label") ?? a?.tagName ?? null;`);
