// A new user's first hour in the real window, with a second person acting on the local
// server: readable links, the user's own row with settings, mentions, search, pictures, the
// server going away and coming back, leaving and removal, and what the window shows. The
// window reaches the server through a relay the test can cut.
import assert from "node:assert/strict";
import { crc32, deflateSync } from "node:zlib";
import { after, before, test } from "node:test";
import { startCommunityServer } from "../../../testing/community-server/server.mjs";
import { call, channelNames, click, clickShown, fill, focusedField, onboardAndJoin, present, saveScreenshot, sleep, step, waitUntil } from "./pageSteps.mjs";
import { startCutOff } from "./cutOff.mjs";
import { startHostSession } from "./webdriver.mjs";

let community;
let relay;
let session;
let bob;
let general;
let stamp = Date.now();

before(async () => {
  community = await startCommunityServer({ port: 0 });
  relay = await startCutOff(community.port);
  session = await startHostSession(process.env.LUMETTA_BINARY);
  await onboardAndJoin(session, { url: relay.url, chat: community.chat }, "dana");
  bob = community.chat.createUser({ username: "bob", role: "admin" });
  general = (await bob.call("GET", "/channels")).body.find((c) => c.name === "general").id;
});
after(async () => {
  // The test's own identity leaves no key behind.
  if (session) {
    await call(session, "identity_wipe", { account: "identity" }).catch(() => {});
    await session.close();
  }
  await relay?.close();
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

  // The bug report knows the program's version and starts in its title.
  await step(session, "the bug report", (s) => click(s, "Report a bug", '[data-testid="user-row"]'));
  await step(session, "the title focused", async (s) => (await focusedField(s)) === "Short summary of the bug");
  assert.equal(await session.execute(`return document.querySelector('[data-testid="bug-report-version"]').textContent;`), "4.12.0");
  await step(session, "the bug report closed", (s) => click(s, "Cancel", '[role="dialog"]'));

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

const composerText = (s) => s.execute(`return document.querySelector('[data-testid="channel-composer"] textarea')?.value ?? null;`);

test("a dialog's first field takes the typing; nothing reaches the channel's composer", async () => {
  await step(session, "the add-server button", (s) => click(s, "Add new server"));
  await step(session, "the name field focused", async (s) => (await focusedField(s)) === "Server name...");
  await session.keys([..."Second"]);
  assert.equal(await session.execute(`return document.querySelector('input[placeholder="Server name..."]').value;`), "Second");
  assert.equal(await composerText(session), "");
  await step(session, "the dialog closed", (s) => click(s, "Close", '[role="dialog"]'));
  await step(session, "the composer focused again", async (s) => (await focusedField(s)) !== "Server name...");
});

// A right click where the user points: the event the web view's menu would follow, and
// whether the page took it over.
const rightClickAt = (s, { x, y }) =>
  s.execute(
    `const target = document.elementFromPoint(arguments[0], arguments[1]);
     const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: arguments[0], clientY: arguments[1], button: 2 });
     target.dispatchEvent(event);
     return event.defaultPrevented;`,
    [x, y],
  );
const menuLabels = (s) => s.execute(`return [...document.querySelectorAll('[data-testid="context-menu"] [role="menuitem"]')].map((b) => b.textContent.trim());`);
const lastRowBox = (s, text) =>
  s.execute(
    `const row = [...document.querySelectorAll(".message-row")].filter((r) => r.textContent.includes(arguments[0])).at(-1);
     if (!row) return null;
     const r = row.querySelector(".message-content").getBoundingClientRect();
     return { x: r.left + 20, y: r.top + r.height / 2 };`,
    [text],
  );

test("a right click on a message opens the app's own menu; deleting one's own message asks first", async () => {
  // Reopen the channel with a message from bob and one of the user's own.
  await bobSays("Right-click me");
  await step(session, "bob's message", async (s) => (await lastRowBox(s, "Right-click me")) !== null);
  await session.execute(`document.querySelector('[data-testid="channel-composer"] textarea').focus();`);
  await session.keys([..."my own words", "Enter"]);
  let mineId;
  await waitUntil("my message stored", async () => {
    mineId = (await bob.call("GET", `/chat-history?channel=${general}`)).body.find((m) => m.content === "my own words")?.id;
    return mineId !== undefined;
  });
  await step(session, "my message shown", async (s) => (await lastRowBox(s, "my own words")) !== null);

  const theirs = await lastRowBox(session, "Right-click me");
  assert.equal(await rightClickAt(session, theirs), true);
  await step(session, "the message menu", async (s) => (await menuLabels(s)).length > 0);
  assert.deepEqual(await menuLabels(session), ["Add Reaction", "Reply", "Copy Text", "Delete Message"]);
  await saveScreenshot(session, "user-day-message-menu");
  await session.keys(["Escape"]);
  await step(session, "the menu closed", async (s) => (await menuLabels(s)).length === 0);
  // Elsewhere the web view's own menu (Back, Forward, Reload) is suppressed too.
  assert.equal(await rightClickAt(session, { x: 180, y: 400 }), true);
  await step(session, "no menu", async (s) => (await menuLabels(s)).length === 0);

  const mine = await lastRowBox(session, "my own words");
  assert.equal(await rightClickAt(session, mine), true);
  await step(session, "my message's menu", async (s) => (await menuLabels(s)).includes("Edit Message"));
  await step(session, "Delete Message", (s) => clickShown(s, "Delete Message"));
  await step(session, "the confirmation", (s) => present(s, '[role="dialog"][aria-label="Delete Message"]'));
  await saveScreenshot(session, "user-day-delete-confirm");
  await step(session, "Delete", (s) => clickShown(s, "Delete"));
  await waitUntil("my message deleted", async () =>
    Boolean((await bob.call("GET", `/chat-history?channel=${general}`)).body.find((m) => m.id === mineId)?.deletedAt),
  );
});

test("from Server Settings → Members & Roles the member's menu stacks above and kicks with a typed reason", async () => {
  await step(session, "bob listed", async (s) => (await s.execute(`return document.body.innerText.includes("bob");`)));
  await step(session, "the server menu", (s) => s.execute(`document.querySelector('[data-testid="server-menu"]').click(); return true;`));
  await step(session, "Manage Roles", (s) => clickShown(s, "Manage Roles"));
  await step(session, "the members tab", (s) => clickShown(s, "Members & Roles"));
  await step(session, "bob's row", (s) =>
    s.execute(`const row = [...document.querySelectorAll('[data-testid="member-role-row"]')].find((r) => r.textContent.includes("bob"));
      if (!row) return false; row.querySelector('button[title="More actions"]').click(); return true;`),
  );
  await step(session, "the menu", (s) => present(s, '[data-testid="context-menu"]'));
  // What the user sees at the row's place is the row, not the dialog over it.
  const onTop = await session.execute(
    `const row = [...document.querySelectorAll('[data-testid="context-menu"] button')].find((b) => b.textContent.trim() === "Kick from Server");
     const r = row.getBoundingClientRect();
     return row.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));`,
  );
  await saveScreenshot(session, "user-day-member-menu");
  assert.equal(onTop, true, "the member's menu is behind the dialog");
  await step(session, "Kick from Server", (s) => clickShown(s, "Kick from Server"));
  await step(session, "the reason field focused", async (s) => (await focusedField(s)) === "Enter a reason…");
  await session.keys([..."spam"]);
  assert.equal(await session.execute(`return document.querySelector('input[placeholder="Enter a reason…"], textarea[placeholder="Enter a reason…"]').value;`), "spam");
  await saveScreenshot(session, "user-day-kick");
  await step(session, "Kick Member", (s) => clickShown(s, "Kick Member"));
  await waitUntil("bob kicked", () => !community.chat.model.members.has(bob.publicKey));
  await step(session, "the dialog closed", async (s) => !(await s.execute(`return document.body.innerText.includes("Kick bob");`)));
  await step(session, "the settings closed", (s) => click(s, "Close", '[role="dialog"][aria-label="Server Settings"]'));
  assert.equal(await composerText(session), "");
});

// A picture of one colour, as the PNG format writes it.
function solidPng(width, height) {
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(width * 3, Buffer.from([0x33, 0xaa, 0x77]))]);
  const pixels = deflateSync(Buffer.concat(Array.from({ length: height }, () => row)));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header), chunk("IDAT", pixels), chunk("IEND", Buffer.alloc(0))]);
}

const danaKey = () => [...community.chat.model.members.keys()].find((key) => key !== bob.publicKey);
const composer = '[data-testid="channel-composer"] textarea';

test("the channel's composer names the channel", async () => {
  // bob was kicked above; another admin speaks from here on.
  bob = community.chat.createUser({ username: "erin", role: "admin" });
  assert.equal(await session.execute(`return document.querySelector(arguments[0]).placeholder;`, [composer]), "Message #general");
});

test("a mention of the user is marked in the list and counted on the channel it came to", async () => {
  const second = (await bob.call("POST", "/channels", { name: "second", groupId: "g1" })).body;
  const secondId = String(second.id ?? second.channel?.id);
  await step(session, "the second channel", async (s) => (await channelNames(s)).includes("second"));
  await bobSays(`@${danaKey()} have a look`);
  await step(session, "the mention marked", (s) =>
    s.execute(`const row = [...document.querySelectorAll(".message-row")].filter((r) => r.textContent.includes("have a look")).at(-1);
      return !!row && row.classList.contains("mentions-me");`),
  );
  await saveScreenshot(session, "user-day-mention");
  // The sender's own letter, as in the member list, where no picture of theirs is set.
  assert.equal(
    await session.execute(`const row = [...document.querySelectorAll(".message-row.with-header")].filter((r) => r.textContent.includes("have a look")).at(-1);
      return row?.querySelector(".sender-initial")?.textContent ?? null;`),
    "E",
  );
  // One in the channel that is not open: its row shows the count.
  stamp += 1;
  const timestamp = new Date(stamp).toISOString();
  const content = `@${danaKey()} over here`;
  const sent = await bob.call("POST", "/messages", {
    roomId: secondId, content, timestamp, tempId: stamp, replyToId: null, userId: bob.publicKey, senderName: "bob",
    signature: bob.sign(`${secondId}:${timestamp}:${content}`),
  });
  assert.equal(sent.status, 200);
  await step(session, "the mention counted", (s) =>
    s.execute(`const row = [...document.querySelectorAll('[data-testid="channel-row"]')].find((r) => r.textContent.includes("second"));
      return row?.querySelector('[data-testid="mention-badge"]')?.textContent ?? row?.textContent.replace("second", "").trim() ?? "";`).then((t) => t === "1"),
  );
});

test("a search hit shows the words, not the markdown", async () => {
  await bobSays("a **bold claim** with `code` and [a link](https://example.org)");
  await step(session, "the search", (s) => click(s, "Search messages"));
  await step(session, "the search field", async (s) => (await focusedField(s)) === "Search messages");
  await session.keys([..."claim", "Enter"]);
  await step(session, "the hit", (s) => present(s, '[data-testid="search-result"]'));
  const hit = await session.execute(`return [...document.querySelectorAll('[data-testid="search-result"]')].at(-1).lastElementChild.textContent;`);
  await saveScreenshot(session, "user-day-search");
  assert.equal(hit, "a bold claim with code and a link");
  await step(session, "the search closed", (s) => click(s, "Close search"));
});

test("the list stays at the end when a picture loads after its row", async () => {
  const picture = community.history.addMedia(`${crypto.randomUUID()}.png`, "image/png", solidPng(400, 260));
  community.force("GET /uploads/media/*", { delayMs: 1_500, times: 1 });
  await bobSays(`${relay.url}${picture}`);
  await step(session, "the picture", (s) =>
    s.execute(`return [...document.querySelectorAll(".message-row img")].some((i) => i.complete && i.naturalHeight > 0 && i.offsetHeight > 200);`),
  );
  const hidden = () => session.execute(`const el = document.querySelector('[data-testid="message-scroller"]'); return Math.round(el.scrollHeight - el.scrollTop - el.clientHeight);`);
  await waitUntil("the end in view", async () => (await hidden()) <= 1, 5_000).catch(async () => assert.fail(`${await hidden()} px hidden below the view`));
  await saveScreenshot(session, "user-day-picture");
});

test("while the server is gone a bar says so, the quality reads offline and a message waits queued", async () => {
  await relay.cut();
  try {
    await whileCut();
  } finally {
    await relay.restore().catch(() => {});
  }
  await step(session, "the bar gone", async (s) => !(await present(s, '[data-testid="server-unreachable"]')), 60_000);
  await waitUntil("the queued message sent", async () =>
    (await bob.call("GET", `/chat-history?channel=${general}`)).body.some((m) => m.content === "sent while away"), 60_000);
});

async function whileCut() {
  await step(session, "the bar", (s) => present(s, '[data-testid="server-unreachable"]'));
  await step(session, "the quality offline", async (s) =>
    (await s.execute(`return document.querySelector('[data-testid="connection-quality"]').getAttribute("aria-label");`)) === "Server unreachable");
  await step(session, "nobody online", async (s) =>
    !(await s.execute(`return [...document.querySelectorAll('[data-testid="member-group"]')].some((g) => g.textContent.startsWith("Online"));`)));
  await session.execute(`document.querySelector(arguments[0]).focus();`, [composer]);
  await session.keys([..."sent while away", "Enter"]);
  await step(session, "the queued mark", (s) =>
    s.execute(`return [...document.querySelectorAll(".send-status")].map((e) => e.textContent).at(-1) ?? "";`).then((t) => t.startsWith("Queued")),
    60_000,
  );
  const status = await session.execute(`return [...document.querySelectorAll(".send-status")].at(-1).textContent;`);
  await saveScreenshot(session, "user-day-offline");
  assert.equal(status, "Queued: it goes out once the server is back. Click to retry now");
}

test("the same server cannot be added twice, however its address is written", async () => {
  await step(session, "the add-server button", (s) => click(s, "Add new server"));
  await step(session, "the server name", (s) => fill(s, "Server name...", "Again"));
  await step(session, "the address", (s) => fill(s, "chat.example.org or 192.168.1.10:4000", ` ${relay.url}/ `));
  await step(session, "Add Server", (s) => click(s, "Add Server"));
  await step(session, "the refusal", (s) => s.execute(`return document.body.innerText.includes("This server is already in your list.");`));
  await saveScreenshot(session, "user-day-duplicate");
  await step(session, "the dialog closed", (s) => click(s, "Close", '[role="dialog"]'));
});

const rightClickServer = (s) =>
  s.execute(`const b = [...document.querySelectorAll('[data-testid="server-rail"] button')].find((x) => (x.getAttribute("aria-label") ?? "").startsWith("Local Test"));
    if (!b) return false; const r = b.getBoundingClientRect();
    b.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: r.left + 10, clientY: r.top + 10, button: 2 })); return true;`);

test("the owner removes a server from the list only after a question", async () => {
  await step(session, "the server's menu", rightClickServer);
  await step(session, "the menu", async (s) => (await menuLabels(s)).length > 0);
  const labels = await menuLabels(session);
  assert.ok(labels.includes("Remove Server") && !labels.includes("Leave Server"), labels.join());
  await step(session, "Remove Server", (s) => clickShown(s, "Remove Server"));
  await step(session, "the question", (s) => present(s, '[role="dialog"][aria-label="Remove Local Test?"]'));
  await saveScreenshot(session, "user-day-remove-server");
  await step(session, "Cancel", (s) => click(s, "Cancel", '[role="dialog"]'));
  await step(session, "the question gone", async (s) => !(await present(s, '[role="dialog"]')));
  assert.ok(await session.execute(`return [...document.querySelectorAll('[data-testid="server-rail"] button')].some((x) => (x.getAttribute("aria-label") ?? "").startsWith("Local Test"));`));
});

test("a user removed by the server is told so at once", async () => {
  community.chat.kick(danaKey());
  await step(session, "the notice", (s) => present(s, '[role="dialog"][aria-label="Removed from server"]'));
  await saveScreenshot(session, "user-day-kicked");
  assert.ok(await session.execute(`return document.body.innerText.includes("You were removed from Local Test.");`));
});
