// A new user's first hour in the real window, with a second person acting on the local
// server: readable links, the user's own row with settings, and what the window shows.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startCommunityServer } from "../../../testing/community-server/server.mjs";
import { call, click, onboardAndJoin, present, saveScreenshot, sleep, step } from "./flow.mjs";
import { startHostSession } from "./webdriver.mjs";

let community;
let session;
let bob;
let general;
let stamp = Date.now();

before(async () => {
  community = await startCommunityServer({ port: 0 });
  session = await startHostSession(process.env.LUMETTA_BINARY);
  await onboardAndJoin(session, community, "dana");
  bob = community.chat.createUser({ username: "bob", role: "admin" });
  general = (await bob.call("GET", "/channels")).body.find((c) => c.name === "general").id;
});
after(async () => {
  // The test's own identity leaves no key behind.
  if (session) {
    await call(session, "identity_wipe", { account: "identity" }).catch(() => {});
    await session.close();
  }
  await community?.close();
});

async function bobSays(content) {
  stamp += 1;
  const timestamp = new Date(stamp).toISOString();
  const sent = await bob.call("POST", "/messages", {
    roomId: general,
    content,
    timestamp,
    tempId: stamp,
    replyToId: null,
    userId: bob.publicKey,
    senderName: "bob",
    signature: bob.sign(`${general}:${timestamp}:${content}`),
  });
  assert.equal(sent.status, 200);
  return sent.body;
}

const listShown = (s) =>
  s.execute(`const list = document.querySelector('[data-testid="message-scroller"]');
    return !!list && getComputedStyle(list).visibility === "visible" && !document.querySelector(".message-placeholders");`);

// WCAG 2 contrast of each link against the first opaque background behind it.
const LINK_CONTRAST = `
  const channel = (v) => { const c = v / 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
  const lum = ([r, g, b]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  const rgba = (text) => text.match(/[\\d.]+/g).map(Number);
  const behind = (element) => {
    for (let e = element; e; e = e.parentElement) {
      const value = rgba(getComputedStyle(e).backgroundColor);
      if (value.length < 4 || value[3] > 0.5) return value;
    }
    return [255, 255, 255];
  };
  return [...document.querySelectorAll(".message-content a")].map((a) => {
    const l1 = lum(rgba(getComputedStyle(a).color));
    const l2 = lum(behind(a));
    return { text: a.textContent, ratio: (Math.max(l1, l2) + 0.05) / (Math.min(l1, l2) + 0.05) };
  });`;

test("links in a message are readable and an address in angle brackets is a link", async () => {
  await bobSays("Docs at <https://example.org/docs> and https://example.org/faq");
  await step(session, "the message", async (s) => (await s.execute(LINK_CONTRAST)).length === 2 && (await listShown(s)));
  await saveScreenshot(session, "user-day-links");
  const links = await session.execute(LINK_CONTRAST);
  assert.deepEqual(links.map((l) => l.text), ["https://example.org/docs", "https://example.org/faq"]);
  for (const link of links) assert.ok(link.ratio >= 3, `${link.text} has contrast ${link.ratio.toFixed(2)}:1`);
  const shown = await session.execute(
    `const row = [...document.querySelectorAll(".message-content")].at(-1);
     return { text: row.innerText, quotes: row.querySelectorAll("blockquote").length };`,
  );
  assert.equal(shown.quotes, 0);
  assert.ok(!shown.text.includes("<") && !shown.text.includes(">"), shown.text);
});

const userRow = `
  const row = document.querySelector('[data-testid="user-row"]');
  if (!row) return null;
  const box = row.getBoundingClientRect();
  const sidebar = document.querySelector('[data-testid="sidebar-column"]').getBoundingClientRect();
  return { text: row.innerText, bottom: Math.round(box.bottom), height: innerHeight, left: Math.round(box.left), sidebarLeft: Math.round(sidebar.left),
    buttons: [...row.querySelectorAll("button")].map((b) => b.getAttribute("aria-label") || b.textContent.trim()) };`;
const settingsOpen = (s) => s.execute(`return !!document.querySelector('[role="dialog"][aria-label="Settings"]');`);

test("the user's row sits at the foot of the sidebar with name, status, bug report and settings", async () => {
  await saveScreenshot(session, "user-day-user-row");
  const row = await session.execute(userRow);
  assert.ok(row, "no user row");
  assert.match(row.text, /dana/);
  assert.match(row.text, /Online/);
  assert.equal(row.bottom, row.height);
  assert.equal(row.left, row.sidebarLeft);
  assert.ok(row.buttons.includes("Settings") && row.buttons.includes("Report a bug"), row.buttons.join());
  assert.equal(await present(session, '[data-testid="voice-connected-panel"]'), false);

  await step(session, "the settings button", (s) => click(s, "Settings"));
  await step(session, "the settings dialog", settingsOpen);
  await saveScreenshot(session, "user-day-settings");
  await session.keys(["Escape"]);
  await step(session, "the settings closed", async (s) => !(await settingsOpen(s)));

  // Ctrl+, opens them from anywhere.
  await session.keys(["Control", ","]);
  await step(session, "the settings from the keyboard", settingsOpen);
  await session.keys(["Escape"]);
  await step(session, "the settings closed again", async (s) => !(await settingsOpen(s)));

  // The row stays in the direct messages.
  await step(session, "the direct messages", (s) => click(s, "Direct Messages"));
  await step(session, "the row under the direct messages", async (s) => (await s.execute(userRow))?.bottom === row.height);
  await saveScreenshot(session, "user-day-user-row-dms");
  await step(session, "back to the server", (s) =>
    s.execute(`const b = document.querySelector('[data-testid="server-rail"] [title^="Local Test"]') ?? [...document.querySelectorAll('[data-testid="server-rail"] button')].find((x) => (x.getAttribute("aria-label") ?? "").startsWith("Local Test")); if (!b) return false; b.click(); return true;`),
  );
});

test("a text past the length limit is kept whole, counted and refused with the reason", async () => {
  const long = "word ".repeat(599) + "endings";
  const inserted = await session.execute(
    `const field = document.querySelector('[data-testid="channel-composer"] textarea');
     field.focus();
     document.execCommand("insertText", false, arguments[0]);
     return field.value.length;`,
    [long],
  );
  assert.equal(inserted, 3_002);
  await step(session, "the notice", (s) => present(s, '[data-testid="composer-too-long"]'));
  const shown = await session.execute(
    `return { counter: document.querySelector('[data-testid="composer-counter"]').textContent,
              notice: document.querySelector('[data-testid="composer-too-long"]').textContent };`,
  );
  assert.deepEqual(shown, {
    counter: "-1978",
    notice: "This message has 3,002 characters; at most 1,024 can be sent. Shorten it to send it.",
  });
  const before = (await bob.call("GET", `/chat-history?channel=${general}`)).body.length;
  await session.keys(["Enter"]);
  await sleep(500);
  assert.equal((await bob.call("GET", `/chat-history?channel=${general}`)).body.length, before);
  assert.equal(await session.execute(`return document.querySelector('[data-testid="channel-composer"] textarea').value.length;`), 3_002);
  await saveScreenshot(session, "user-day-too-long");
  await session.execute(`const field = document.querySelector('[data-testid="channel-composer"] textarea'); field.select(); document.execCommand("delete");`);
});
