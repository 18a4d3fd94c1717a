// A call between the desktop window and a browser: the real host under Xvfb, whose web view has no
// WebRTC, joins the voice channel through its UI and talks through its own call engine; a headless
// Chromium joins through the client library. Each hears the other's tone (the host's from the
// private sound server's tone source, what it plays read back from the null sink's monitor),
// speaking and mute reach both sides, a dropped signalling socket of the host is resumed, and
// leaving clears the voice state. tests/e2e/host_call.sh sets up the display, the sound server and
// the keyring, and runs this only when the host says its engine can run.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import { chromium, type Browser, type Page } from "playwright-core";
import { startCommunityServer, type CommunityServer } from "../../../testing/community-server/server.mjs";
import { startForwardingUnit, type ForwardingUnit } from "../../../testing/forwarding-unit/unit.mjs";
import type { VoiceControls } from "../../../testing/community-server/voice.mjs";
import { click, onboardAndJoin, saveScreenshot, step } from "../../../tests/e2e/host/pageSteps.mjs";
import { startHostSession, type HostSession } from "../../../tests/e2e/host/webdriver.mjs";
import { chromiumPath, servePage } from "./browser";
import { callPageInit, dominantTone, onboardAndJoinServer, writeToneWav } from "./callPages";
import { goertzelPower } from "./fixtures/toneMeter";

// The host's tone comes from the sound server's sine source (host_call.sh), the browser's from its fake capture.
const HOST_TONE = Number(process.env.LUMETTA_HOST_TONE ?? 440);
const BROWSER_TONE = 700;
const TONES = [HOST_TONE, BROWSER_TONE];
const SINK_MONITOR = process.env.LUMETTA_HOST_SINK_MONITOR ?? "lumetta_out.monitor";

let server: CommunityServer;
let voice: VoiceControls;
let unit: ForwardingUnit;
let site: { url: string; close: () => Promise<void> };
let browser: Browser;
let bob: Page;
let host: HostSession;
let scratch: string;
let lounge: string;

async function until(what: string, check: () => boolean | Promise<boolean>, timeoutMs = 30_000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/** The strongest of the tones in a second of what the host plays, or null while it plays silence. */
function hostHears(): number | null {
  const rec = spawnSync("parec", ["-d", SINK_MONITOR, "--raw", "--format=s16le", "--rate=48000", "--channels=1", "--latency-msec=50"], {
    timeout: 1_200,
    maxBuffer: 1 << 24,
  });
  const bytes = rec.stdout ?? Buffer.alloc(0);
  // The last 8192 samples: what plays now, not what the sound server had buffered.
  const count = Math.min(8192, Math.floor(bytes.length / 2));
  const samples = new Float32Array(count);
  const start = bytes.length - count * 2;
  for (let i = 0; i < count; i++) samples[i] = bytes.readInt16LE(start + i * 2) / 32768;
  let energy = 0;
  for (const s of samples) energy += s * s;
  if (count === 0 || Math.sqrt(energy / count) < 0.001) return null;
  let best: number | null = null;
  let power = -1;
  for (const f of TONES) {
    const p = goertzelPower(samples, 48_000, f);
    if (p > power) [best, power] = [f, p];
  }
  return best;
}

/** The host's journal records of one event, as their lines. */
function hostJournal(event: string): string {
  const dir = join(process.env.XDG_DATA_HOME ?? "", "q-vorn.lumetta", "logs", "journal");
  if (!existsSync(dir)) return "(no journal)";
  return readdirSync(dir)
    .flatMap((name) => readFileSync(join(dir, name), "utf8").split("\n"))
    .filter((line) => line.includes(`"ev":"${event}"`))
    .join("\n");
}

const hostPanel = (script: string) =>
  host.execute(`const panel = document.querySelector('[data-testid="voice-connected-panel"]'); ${script}`);
const hostConnected = () => hostPanel(`return !!panel && panel.innerText.includes("● Connected");`);
const hostTileSpeaking = (name: string) =>
  host.execute(
    `return [...document.querySelectorAll('[data-testid="voice-tile"][data-speaking="true"]')].some((t) => t.textContent.includes(arguments[0]));`,
    [name],
  );
const hostListed = () =>
  host.execute(
    `const row = document.querySelector('[data-testid="channel-row"][data-channel-id="' + arguments[0] + '"]');
     return row ? [...row.parentElement.querySelectorAll('[data-testid="participant-name"]')].map((n) => n.textContent.trim()) : [];`,
    [lounge],
  );
const hostSeesMuted = (name: string) =>
  host.execute(
    `return [...document.querySelectorAll('[data-testid="voice-participant"]')].some((p) => p.textContent.includes(arguments[0]) && p.querySelector('[aria-label="Muted"]'));`,
    [name],
  );
const bobListed = () =>
  bob.locator(`[data-testid="channel-row"][data-channel-id="${lounge}"] ~ [data-testid="voice-participant"] [data-testid="participant-name"]`).allInnerTexts();
const bobPanel = () => bob.getByTestId("voice-connected-panel");
const annAtUnit = () => unit.participants(lounge).find((p) => p.identity === "ann");

beforeAll(async () => {
  scratch = mkdtempSync(join(tmpdir(), "lumetta-host-call-"));
  server = await startCommunityServer();
  voice = server.voice as VoiceControls;
  unit = await startForwardingUnit({ apiKey: voice.unit.apiKey, apiSecret: voice.unit.apiSecret });
  voice.setLivekitUrl(unit.url);
  lounge = String([...server.chat.model.channels.values()].find((c: { type: string }) => c.type === "voice")!.id);
  site = await servePage();

  host = await startHostSession(process.env.LUMETTA_BINARY!);
  // As in the browser tests: the voice activity detector holds back a steady tone, which is no speech.
  await host.execute(
    `localStorage.setItem("lumetta-mic-processing-settings", JSON.stringify({ vadUseDetector: false, vadThreshold: -100, vadAutoThreshold: 4 }));`,
  );
  await onboardAndJoin(host, server, "ann");

  const wav = join(scratch, "bob.wav");
  writeToneWav(wav, BROWSER_TONE);
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []),
      "--use-fake-device-for-media-stream",
      "--use-fake-ui-for-media-stream",
      `--use-file-for-fake-audio-capture=${wav}`,
      "--autoplay-policy=no-user-gesture-required",
      "--disable-gpu",
      "--no-first-run",
    ],
  });
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 800 } });
  await context.addInitScript(callPageInit);
  bob = await context.newPage();
  await onboardAndJoinServer(bob, site.url + "/", server, "bob");
}, 180_000);

afterAll(async () => {
  await host?.close();
  await browser?.close();
  await site?.close();
  await unit?.close();
  await server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

test("the desktop window offers calls and joins the voice channel through its UI; each side hears the other", async () => {
  // Its web view has no WebRTC, yet nothing says that it cannot place calls.
  expect(await host.execute("return typeof window.RTCPeerConnection")).toBe("undefined");
  await step(host, "the voice row without the no-calls note", async (s) => !(await s.execute(`return !!document.querySelector('[data-testid="no-calls-note"]');`)));
  await step(host, "a double press on Lounge", (s) =>
    s.execute(
      `const row = [...document.querySelectorAll('[data-testid="channel-row"]')].find((r) => r.textContent.trim() === "Lounge");
       if (!row) return false;
       row.click();
       row.click();
       return true;`,
    ),
  );
  try {
    await step(host, "the call connected", hostConnected, 30_000);
  } catch (error) {
    await saveScreenshot(host, "host-call-join-failed");
    throw new Error(`${(error as Error).message}; the journal says: ${hostJournal("voice.join_failed")}`);
  }
  await bob.locator(`[data-testid="channel-row"][data-channel-id="${lounge}"]`).dblclick();
  await bobPanel().getByText(/● Connected/).waitFor({ timeout: 30_000 });

  await until("bob hearing the host's tone", async () => (await dominantTone(bob, TONES)) === HOST_TONE);
  await until("the host playing bob's tone", () => hostHears() === BROWSER_TONE);
  await until("both listed at the host", async () => (await hostListed()).join() === "ann,bob");
  await until("both listed at bob", async () => (await bobListed()).join() === "ann,bob");
  expect(annAtUnit()?.tracks.find((t) => t.source === "MICROPHONE")?.receiving).toBe(true);
  await saveScreenshot(host, "host-call-connected");
});

test("speaking reaches both sides", async () => {
  await until("the host seeing bob speak", () => hostTileSpeaking("bob"));
  await until("the host's own ring", () => hostTileSpeaking("ann"));
  await until("bob seeing the host speak", async () => (await bob.locator('[data-testid="voice-tile"][data-speaking="true"]', { hasText: "ann" }).count()) === 1);
  await saveScreenshot(host, "host-call-speaking");
});

test("mute reaches both sides, and unmuting brings the voice back", async () => {
  const annMic = () => annAtUnit()?.tracks.find((t) => t.source === "MICROPHONE");
  await step(host, "Mute in the call panel", (s) => click(s, "Mute", '[data-testid="voice-connected-panel"]'));
  await until("ann's microphone muted at the unit", () => annMic()?.muted === true);
  await until("bob's list marks ann muted", async () => (await bob.locator('[data-testid="voice-participant"]', { hasText: "ann" }).getByLabel("Muted").count()) === 1);
  await until("bob hearing nothing of the host", async () => (await dominantTone(bob, TONES)) !== HOST_TONE);
  await saveScreenshot(host, "host-call-muted");
  await step(host, "Unmute", (s) => click(s, "Unmute", '[data-testid="voice-connected-panel"]'));
  await until("ann's microphone live again", () => annMic()?.muted === false);
  await until("bob hearing the host again", async () => (await dominantTone(bob, TONES)) === HOST_TONE);

  await bobPanel().getByRole("button", { name: "Mute", exact: true }).click();
  await until("the host marking bob muted", () => hostSeesMuted("bob"));
  await bobPanel().getByRole("button", { name: "Unmute", exact: true }).click();
  await until("the host playing bob again", () => hostHears() === BROWSER_TONE);

  // A moderator's mute sent by the unit reaches the desktop window too.
  expect(unit.muteTrack("ann", "MICROPHONE")).toBe(true);
  await step(host, "the panel offering Unmute", (s) => hostPanelButton(s, "Unmute"));
  await step(host, "Unmute after the moderator", (s) => click(s, "Unmute", '[data-testid="voice-connected-panel"]'));
  await until("ann's microphone live after the moderator", () => annMic()?.muted === false);
});

const hostPanelButton = (s: HostSession, name: string) =>
  s.execute(`return [...document.querySelectorAll('[data-testid="voice-connected-panel"] button')].some((b) => b.textContent.trim() === arguments[0]);`, [name]);

test("a dropped signalling socket of the host is resumed and the call goes on", async () => {
  const before = unit.attempts().length;
  expect(unit.dropSignal("ann")).toBe(true);
  await until("the host resuming", () => unit.attempts().slice(before).some((a) => a.identity === "ann" && a.reconnect && !a.refused));
  expect(await hostConnected()).toBe(true);
  await until("bob hearing the host after the resume", async () => (await dominantTone(bob, TONES)) === HOST_TONE);
  await until("the host playing bob after the resume", () => hostHears() === BROWSER_TONE);
});

test("leaving clears the voice state on both sides", async () => {
  await step(host, "Leave", (s) => click(s, "Leave", '[data-testid="voice-connected-panel"]'));
  await step(host, "the call panel gone", async (s) => !(await s.execute(`return !!document.querySelector('[data-testid="voice-connected-panel"]');`)));
  await until("bob's list without ann", async () => (await bobListed()).join() === "bob");
  await until("ann gone from the unit", () => annAtUnit() === undefined);
  await until("the host's list without ann", async () => (await hostListed()).join() === "bob");
  await until("the host playing nothing", () => hostHears() === null);
  expect([...server.chat.model.voice.get(lounge)!.participants]).toEqual(["bob"]);
  await saveScreenshot(host, "host-call-left");
});
