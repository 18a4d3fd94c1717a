// What a host test does in the page through WebDriver: call host commands, press buttons, fill
// fields, wait for what the page shows with the page's text in the failure, start and stop the
// host as a first instance, and onboard a fresh identity.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { startHostSession } from "./webdriver.mjs";

const ARTIFACTS = join(dirname(fileURLToPath(import.meta.url)), "../../../test-artifacts");

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Waits until `check` answers something truthy, and answers that. */
export async function waitUntil(what, check, timeoutMs = 20_000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const value = await check();
    if (value) return value;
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

export const pageText = (session) => session.execute("return document.body.innerText");

// The last enabled button with this text or accessible name within `scope`: a dialog's comes after
// the screen's.
export const click = (session, name, scope = "body") =>
  session.execute(
    `const buttons = [...document.querySelectorAll(arguments[1] + " button")].filter(
       (b) => (b.textContent.trim() === arguments[0] || b.getAttribute("aria-label") === arguments[0]) && !b.disabled);
     const button = buttons.at(-1);
     if (!button) return false;
     button.click();
     return true;`,
    [name, scope],
  );

export const clickSelector = (session, selector) =>
  session.execute(
    `const element = document.querySelector(arguments[0]);
     if (!element) return false;
     element.click();
     return true;`,
    [selector],
  );

// Fills an input or text area by its placeholder, as typing would: React reads the value through
// the prototype's setter and an input event.
export const fill = (session, placeholder, value) =>
  session.execute(
    `const field = document.querySelector('[placeholder="' + arguments[0] + '"]');
     if (!field) return false;
     const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, "value").set.call(field, arguments[1]);
     field.dispatchEvent(new Event("input", { bubbles: true }));
     return true;`,
    [placeholder, value],
  );

export const pressEnter = (session, placeholder) =>
  session.execute(
    `const field = document.querySelector('[placeholder="' + arguments[0] + '"]');
     if (!field) return false;
     field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", code: "Enter", bubbles: true, cancelable: true }));
     return true;`,
    [placeholder],
  );

export const channelNames = (session) =>
  session.execute(`return [...document.querySelectorAll('[data-testid="channel-row"]')].map((row) => row.textContent.trim());`);

export async function step(session, what, action, timeoutMs) {
  try {
    await waitUntil(what, () => action(session), timeoutMs);
  } catch (error) {
    const page = await session.execute("return document.body.innerText.slice(0, 600)").catch(() => "?");
    throw new Error(`${error.message}; the page shows: ${page}`);
  }
}

function singleInstanceHeld() {
  try {
    const reply = execFileSync("dbus-send", [
      "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
      "org.freedesktop.DBus.NameHasOwner", "string:q-vorn.lumetta.SingleInstance",
    ], { encoding: "utf8" });
    return reply.includes("boolean true");
  } catch {
    return false;
  }
}

// The processes whose parent is `pid`.
function childrenOf(pid) {
  return readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .filter((name) => {
      try {
        // "pid (comm) state ppid …": the name may hold spaces, so read after its closing bracket.
        const stat = readFileSync(`/proc/${name}/stat`, "utf8");
        return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) === pid;
      } catch {
        return false;
      }
    })
    .map(Number);
}

/** Runs `body` with a host session (`env` added to the host's environment) and waits until that
 * host has exited, so that the next start is a first instance and not a hand-off to this one. */
export async function withHost(body, { env = {} } = {}) {
  const session = await startHostSession(process.env.LUMETTA_BINARY, { env });
  try {
    await body(session);
  } finally {
    const hosts = childrenOf(session.driverPid);
    await session.close();
    // A driver that gave up closing its session leaves the host running; the host this test
    // started is then ended by its id.
    try {
      await waitUntil("the host to exit", () => !singleInstanceHeld(), 15_000);
    } catch {
      for (const pid of hosts) {
        try {
          process.kill(pid, "SIGKILL");
        } catch {}
      }
      await waitUntil("the host to end", () => !singleInstanceHeld(), 10_000);
    }
  }
}

/** Onboarding's create path up to the main screen. */
export async function createIdentity(session, username) {
  await step(session, "the choose step", (s) => click(s, "Create New Identity"));
  await step(session, "the name field", (s) => fill(s, "Username...", username));
  await step(session, "Next", (s) => click(s, "Next"));
  await step(session, "the passphrase", (s) => fill(s, "Passphrase...", "long passphrase"));
  await step(session, "the confirmation", (s) => fill(s, "Confirm passphrase...", "long passphrase"));
  await step(session, "Create Identity", (s) => click(s, "Create Identity"));
  await step(session, "the main screen", (s) => present(s, '[data-testid="main-screen"]'), 30_000);
}

/** Adds the community server from the main screen and claims it with its owner token. */
export async function addOwnServer(session, community) {
  await step(session, "the add-server button", (s) => click(s, "Add new server"));
  await step(session, "the server name", (s) => fill(s, "Server name...", "Local Test"));
  await step(session, "the address", (s) => fill(s, "chat.example.org or 192.168.1.10:4000", community.url));
  await step(session, "Add Server", (s) => click(s, "Add Server"));
  await step(session, "the owner token", (s) => fill(s, "Owner token...", community.chat.ownerToken));
  await step(session, "Claim Ownership", (s) => click(s, "Claim Ownership"));
}

/** Onboards a fresh identity and joins the community server as its owner. */
export async function onboardAndJoin(session, community, username) {
  assert.deepEqual(await call(session, "keychain_get", { account: "identity" }), { value: null });
  await createIdentity(session, username);
  await step(session, "the server rail", (s) => present(s, '[data-testid="server-rail"]'));
  await addOwnServer(session, community);
  await step(session, "the channels", async (s) => (await channelNames(s)).includes("general"));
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
