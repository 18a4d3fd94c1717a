// A real call through the UI: two headless Chromiums, each with its own identity on the local
// community server and a fake microphone playing its own tone, meet in a voice channel on the
// test forwarding unit. Each hears the other's tone (after the sender's microphone chain), sees
// the other speaking and listed; camera and screen share arrive as video; a moderator mute from
// the unit reaches the page; leaving and rejoining works; a dropped signalling socket is resumed,
// and one that cannot be resumed is given up after the reconnect policy's two attempts.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import { startDevServer, type DevServer } from "./devServer";
import type { Browser, Page } from "playwright-core";
import type { CommunityServer } from "../../../testing/community-server/server.mjs";
import type { ForwardingUnit } from "../../../testing/forwarding-unit/unit.mjs";
import type { VoiceControls } from "../../../testing/community-server/voice.mjs";
import { callBrowser, dominantTone, listedIn, onboardAndJoinServer, startCallServers, until, writeToneWav, type CallServers } from "./callPages";

const TONES = { ann: 440, bob: 700 } as const;
type Name = keyof typeof TONES;

let servers: CallServers;
let server: CommunityServer;
let voice: VoiceControls;
let unit: ForwardingUnit;
let vite: DevServer;
let pageUrl: string;
let scratch: string;
const browsers: Browser[] = [];
const pages = {} as Record<Name, Page>;
let lounge: string;

const other = (name: Name): Name => (name === "ann" ? "bob" : "ann");
const journal = (page: Page) => page.evaluate(() => (window.__LUMETTA_JOURNAL_TEST__ ?? []) as { lvl: string; ev: string; d?: Record<string, unknown> }[]);
const events = async (page: Page, name: string) => (await journal(page)).filter((e) => e.ev === name);
const listed = (page: Page) => listedIn(page, lounge);
const loungeRow = (page: Page) => page.locator(`[data-testid="channel-row"][data-channel-id="${lounge}"]`);
const panel = (page: Page) => page.getByTestId("voice-connected-panel");

async function joinLounge(page: Page) {
  await loungeRow(page).dblclick();
  await panel(page).getByText(/● Connected/).waitFor({ timeout: 20_000 });
}

async function hears(listener: Name, speaker: Name) {
  await until(`${listener} hearing ${speaker}'s tone`, async () => (await dominantTone(pages[listener], [TONES.ann, TONES.bob])) === TONES[speaker]);
}

beforeAll(async () => {
  scratch = mkdtempSync(join(tmpdir(), "lumetta-call-"));
  servers = await startCallServers();
  ({ server, voice, unit, lounge } = servers);
  vite = await startDevServer();
  pageUrl = `${vite.origin}/`;
  for (const name of Object.keys(TONES) as Name[]) {
    const wav = join(scratch, `${name}.wav`);
    writeToneWav(wav, TONES[name]);
    const { browser, page } = await callBrowser(wav, ["--allow-loopback-in-peer-connection", "--auto-select-desktop-capture-source=Entire screen"]);
    browsers.push(browser);
    pages[name] = page;
  }
  await onboardAndJoinServer(pages.ann, pageUrl, server, "ann", server.chat.ownerToken);
  await onboardAndJoinServer(pages.bob, pageUrl, server, "bob");
}, 120_000);

afterAll(async () => {
  for (const browser of browsers) await browser.close();
  await vite?.close();
  await servers?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

test("both join through the UI and hear, see and list each other", async () => {
  await joinLounge(pages.ann);
  await joinLounge(pages.bob);
  for (const name of Object.keys(TONES) as Name[]) {
    const page = pages[name];
    // The sender's microphone runs through the worklet and the WebAssembly chain.
    expect((await events(page, "voice.audio_ready"))[0]?.d).toMatchObject({ denoise: true });
    await hears(name, other(name));
    await until(`${name} seeing ${other(name)} speak`, async () =>
      (await page.locator('[data-testid="voice-tile"][data-speaking="true"]', { hasText: other(name) }).count()) === 1,
    );
    await until(`${name} listing both`, async () => (await listed(page)).join() === "ann,bob");
  }
  expect([...server.chat.model.voice.get(lounge)!.participants].sort()).toEqual(["ann", "bob"]);
  expect(unit.participants(lounge).map((p) => p.identity).sort()).toEqual(["ann", "bob"]);
});

test("a camera, then a screen share, arrive as video with the sender's frame size", async () => {
  await pages.ann.getByTestId("call-controls").getByRole("button", { name: "Turn camera on" }).click();
  const sent = await pages.ann.evaluate(async () => {
    const deadline = Date.now() + 10_000;
    while (Date.now() < deadline) {
      const track = window.__LUMETTA_PCS__.flatMap((pc) => pc.getSenders()).find((s) => s.track?.kind === "video")?.track;
      if (track) return track.getSettings();
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return null;
  });
  expect(sent?.width).toBeGreaterThan(0);
  const cameraAtBob = () =>
    pages.bob.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>('[data-testid="voice-tile"]')]
        .filter((tile) => tile.textContent?.includes("ann"))
        .map((tile) => tile.querySelector("video"))
        .filter((v): v is HTMLVideoElement => v !== null)
        .map((v) => `${v.videoWidth}x${v.videoHeight}`),
    );
  await until("ann's camera frames at bob", async () => (await cameraAtBob()).includes(`${sent!.width}x${sent!.height}`));

  await pages.ann.getByTestId("call-controls").getByRole("button", { name: "Share screen" }).click();
  await until("the share tile at bob", async () => (await pages.bob.locator('[data-testid="voice-tile"][title="Click to view fullscreen"]').count()) === 1);
  await until("share frames at bob", () =>
    pages.bob.evaluate(() =>
      window.__LUMETTA_PCS__.some((pc) =>
        pc.getReceivers().filter((r) => r.track.kind === "video" && r.track.readyState === "live").length >= 2,
      ),
    ),
  );
  await pages.ann.getByTestId("call-controls").getByRole("button", { name: "Stop sharing screen" }).click();
  await pages.ann.getByTestId("call-controls").getByRole("button", { name: "Turn camera off" }).click();
  await until("the share tile gone", async () => (await pages.bob.locator('[data-testid="voice-tile"][title="Click to view fullscreen"]').count()) === 0);
  // With the camera off, ann's own page shows her picture again.
  await until("ann's own tile without video", async () => (await pages.ann.locator('[data-testid="voice-tile"]', { hasText: "ann" }).locator("video").count()) === 0);
});

test("a moderator mute from the unit reaches the page and the server's mute state", async () => {
  const ann = server.chat.model.ownerKey as string;
  const annMic = () => unit.participants(lounge).find((p) => p.identity === "ann")?.tracks.find((t) => t.source === "MICROPHONE");
  await until("ann's microphone live at the unit", () => annMic()?.receiving === true && annMic()?.muted === false);
  expect(unit.muteTrack("ann", "MICROPHONE")).toBe(true);
  await panel(pages.ann).getByRole("button", { name: "Unmute", exact: true }).waitFor();
  await until("the server's mute state", () => voice.selfStatus(lounge, ann)?.muted === true);
  await until("bob's list marks ann muted", async () =>
    (await pages.bob.locator('[data-testid="voice-participant"]', { hasText: "ann" }).getByLabel("Muted").count()) === 1,
  );
  await panel(pages.ann).getByRole("button", { name: "Unmute", exact: true }).click();
  await until("the server's mute state back", () => voice.selfStatus(lounge, ann)?.muted === false);
  await hears("bob", "ann");
});

test("leaving and joining again", async () => {
  await panel(pages.ann).getByRole("button", { name: "Leave", exact: true }).click();
  await until("bob's list without ann", async () => (await listed(pages.bob)).join() === "bob");
  await until("ann gone from the unit", () => unit.participants(lounge).every((p) => p.identity !== "ann"));
  await joinLounge(pages.ann);
  await hears("bob", "ann");
  await hears("ann", "bob");
  await until("both listed again", async () => (await listed(pages.bob)).join() === "ann,bob");
});

test("a dropped signalling socket is resumed; one that cannot be is given up after two attempts", async () => {
  const before = unit.attempts().length;
  expect(unit.dropSignal("bob")).toBe(true);
  await until("bob resumed", async () => (await events(pages.bob, "room.reconnected")).length === 1);
  expect((await events(pages.bob, "room.signal_reconnecting")).map((e) => e.lvl)).toEqual(["warn"]);
  expect(unit.attempts().slice(before)).toEqual([{ identity: "bob", reconnect: true, refused: false }]);
  await hears("bob", "ann");

  const start = unit.attempts().length;
  expect(unit.dropSignal("bob", { refuse: 10 })).toBe(true);
  await until("bob's call ended", async () => (await events(pages.bob, "room.disconnected")).length === 1, 30_000);
  const tries = unit.attempts().slice(start);
  expect(tries.length).toBe(2);
  expect(tries.every((t) => t.identity === "bob" && t.refused)).toBe(true);
  const [ended] = await events(pages.bob, "room.disconnected");
  expect(ended!.lvl).toBe("warn");
  await panel(pages.bob).getByRole("button", { name: "Join", exact: true }).waitFor();
});
