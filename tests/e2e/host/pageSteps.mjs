// What a host test does in the page through WebDriver: call host commands, press buttons, fill
// fields, wait for what the page shows, and start and stop the host as a first instance.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { startHostSession } from "./webdriver.mjs";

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

export const pageText = (session) => session.execute("return document.body.innerText");

// The last enabled button with this text or accessible name: a dialog's comes after the screen's.
export const click = (session, name) =>
  session.execute(
    `const buttons = [...document.querySelectorAll("button")].filter(
       (b) => (b.textContent.trim() === arguments[0] || b.getAttribute("aria-label") === arguments[0]) && !b.disabled);
     const button = buttons.at(-1);
     if (!button) return false;
     button.click();
     return true;`,
    [name],
  );

export const clickSelector = (session, selector) =>
  session.execute(
    `const element = document.querySelector(arguments[0]);
     if (!element) return false;
     element.click();
     return true;`,
    [selector],
  );

// Fills an input or text area by its placeholder, as typing would.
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

/** Runs `body` with a host session and waits until that host has exited. */
export async function withHost(body) {
  const session = await startHostSession(process.env.LUMETTA_BINARY);
  try {
    await body(session);
  } finally {
    await session.close();
    await waitUntil("the host to exit", () => !singleInstanceHeld(), 15_000);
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
