// A call between the desktop window and a browser: the real host under Xvfb, whose web view has no
// WebRTC, joins the voice channel through its UI and talks through its own call engine; a headless
// Chromium joins through the client library. Each hears the other's tone (the host's from the
// private sound server's tone source, what it plays read back from the null sink's monitor),
// speaking and mute reach both sides, bob's volume at 0 and deafen silence him in what the host
// plays, another microphone or output chosen mid-call is used without leaving the call, a dropped
// signalling socket of the host is resumed, leaving clears the voice state, and the sound server
// cutting the host off ends its call with the reason shown. tests/e2e/host_call.sh sets up the
// display, the sound server and the keyring, and runs this only when the host says its engine can run.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import type { CommunityServer } from "../../../testing/community-server/server.mjs";
import type { ForwardingUnit } from "../../../testing/forwarding-unit/unit.mjs";
import { call, click, onboardAndJoin, saveScreenshot, step } from "../../../tests/e2e/host/pageSteps.mjs";
import { startHostSession, type HostSession } from "../../../tests/e2e/host/webdriver.mjs";
import { servePage } from "./browser";
import { callBrowser, dominantTone, listedIn, onboardAndJoinServer, startCallServers, until, writeToneWav, type CallServers } from "./callPages";
import { goertzelPower } from "./fixtures/toneMeter";

// The host's tone comes from the sound server's sine source (host_call.sh), the browser's from its fake capture.
const HOST_TONE = Number(process.env.LUMETTA_HOST_TONE ?? 440);
const BROWSER_TONE = 700;
// A second microphone of the sound server, chosen in the call panel while the call runs.
const SECOND_TONE = 550;
const TONES = [HOST_TONE, BROWSER_TONE, SECOND_TONE];
const SINK_MONITOR = process.env.LUMETTA_HOST_SINK_MONITOR ?? "lumetta_out.monitor";

let servers: CallServers;
let server: CommunityServer;
let unit: ForwardingUnit;
let site: { url: string; close: () => Promise<void> };
let browser: Browser;
let bob: Page;
let host: HostSession;
let scratch: string;
let lounge: string;

let secondSource: number | null = null;
let secondOutput: number | null = null;
const pactl = (...args: string[]) => spawnSync("pactl", args, { encoding: "utf8", timeout: 10_000 });

/** The strongest of the tones in a second of what the host plays, or null while it plays silence. */
function hostHears(monitor = SINK_MONITOR): number | null {
  const rec = spawnSync("parec", ["-d", monitor, "--raw", "--format=s16le", "--rate=48000", "--channels=1", "--latency-msec=50"], {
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
const bobListed = () => listedIn(bob, lounge);
const bobPanel = () => bob.getByTestId("voice-connected-panel");
const annAtUnit = () => unit.participants(lounge).find((p) => p.identity === "ann");

beforeAll(async () => {
  scratch = mkdtempSync(join(tmpdir(), "lumetta-host-call-"));
  servers = await startCallServers();
  ({ server, unit, lounge } = servers);
  site = await servePage();

  const loaded = pactl("load-module", "module-sine-source", "source_name=lumetta_second", `frequency=${SECOND_TONE}`, "rate=48000");
  if (loaded.status !== 0) throw new Error(`the second microphone did not load: ${loaded.stderr}`);
  secondSource = Number(loaded.stdout.trim());
  const sink = pactl("load-module", "module-null-sink", "sink_name=lumetta_second_out", "rate=48000");
  if (sink.status !== 0) throw new Error(`the second output did not load: ${sink.stderr}`);
  secondOutput = Number(sink.stdout.trim());

  host = await startHostSession(process.env.LUMETTA_BINARY!);
  // As in the browser tests: the voice activity detector holds back a steady tone, which is no speech.
  await host.execute(
    `localStorage.setItem("lumetta-mic-processing-settings", JSON.stringify({ vadUseDetector: false, vadThreshold: -100, vadAutoThreshold: 4 }));`,
  );
  await onboardAndJoin(host, server, "ann");

  const wav = join(scratch, "bob.wav");
  writeToneWav(wav, BROWSER_TONE);
  ({ browser, page: bob } = await callBrowser(wav));
  await onboardAndJoinServer(bob, site.url + "/", server, "bob");
}, 180_000);

afterAll(async () => {
  await host?.close();
  await browser?.close();
  await site?.close();
  await servers?.close();
  if (secondSource !== null) pactl("unload-module", String(secondSource));
  if (secondOutput !== null) pactl("unload-module", String(secondOutput));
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

// A control of the host's window, pressed as the user would.
const hostPress = (name: string) => step(host, name, (s) => click(s, name, '[data-testid="voice-connected-panel"]'));

/** Chooses the first of the call panel's microphones whose label has `text` ("Default" for the default). */
async function chooseHostMicrophone(text: string) {
  await step(host, "the Mic menu open", (s) => s.execute(`const b = document.querySelector('[data-testid="mic-picker"] button'); b?.click(); return !!b;`));
  await step(host, `the microphone ${text} chosen`, (s) =>
    s.execute(
      `const item = [...document.querySelectorAll('[data-testid="mic-picker"] [role="menuitemcheckbox"]')].find((i) => i.textContent.includes(arguments[0]));
       item?.click();
       return !!item;`,
      [text],
    ),
  );
}

/** Sets bob's volume in the host window's participant menu (a right click on bob in the channel list). */
async function setHostVolumeOfBob(volume: number) {
  await step(host, "bob's participant menu", (s) =>
    s.execute(
      `const row = [...document.querySelectorAll('[data-testid="voice-participant"]')].find((p) => p.textContent.includes("bob"));
       if (!row) return false;
       const r = row.getBoundingClientRect();
       row.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: r.left + 10, clientY: r.top + 5, button: 2 }));
       return !!document.querySelector('input[aria-label="Volume"]');`,
    ),
  );
  await host.execute(
    `const input = document.querySelector('input[aria-label="Volume"]');
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, String(arguments[0]));
     input.dispatchEvent(new Event("input", { bubbles: true }));
     input.dispatchEvent(new Event("change", { bubbles: true }));`,
    [volume],
  );
  await host.execute(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));`);
}

test("bob's volume at 0 and deafen silence him in what the host plays; each comes back", async () => {
  await until("the host playing bob", () => hostHears() === BROWSER_TONE);
  await setHostVolumeOfBob(0);
  await until("the host playing nothing of bob at volume 0", () => hostHears() === null);
  await saveScreenshot(host, "host-call-volume-zero");
  await setHostVolumeOfBob(1);
  await until("the host playing bob at volume 1", () => hostHears() === BROWSER_TONE);

  await hostPress("Deafen");
  await until("the host playing nothing while deafened", () => hostHears() === null);
  await hostPress("Undeafen");
  await until("the host playing bob after undeafening", () => hostHears() === BROWSER_TONE);
  // Deafening turned the microphone off, and undeafening leaves it off.
  await hostPress("Unmute");
  await until("bob hearing the host again", async () => (await dominantTone(bob, TONES)) === HOST_TONE);
});

test("another microphone chosen during the call is what bob hears, without leaving the call", async () => {
  const joins = unit.attempts().length;
  await chooseHostMicrophone(String(SECOND_TONE));
  await until("bob hearing the second microphone", async () => (await dominantTone(bob, TONES)) === SECOND_TONE);
  expect(await hostConnected()).toBe(true);
  await saveScreenshot(host, "host-call-second-microphone");
  await chooseHostMicrophone("Default");
  await until("bob hearing the default microphone again", async () => (await dominantTone(bob, TONES)) === HOST_TONE);
  expect(unit.attempts().length).toBe(joins);
});

test("another output chosen during the call plays bob there, without leaving the call; an unknown one is refused", async () => {
  const joins = unit.attempts().length;
  // The window offers no output choice of its own; the engine's command is what one would send.
  const setDevices = (output: string | null) => call(host, "plugin:voice|set_devices", { input: null, output }) as Promise<{ value?: unknown; error?: unknown }>;
  expect(await setDevices("lumetta_second_out")).toEqual({ value: null });
  await until("the second output playing bob", () => hostHears("lumetta_second_out.monitor") === BROWSER_TONE);
  await until("the first output silent", () => hostHears() === null);
  expect(await setDevices("no_such_output")).toEqual({ error: 'there is no sound output "no_such_output"' });
  expect(await setDevices(null)).toEqual({ value: null });
  await until("the default output playing bob again", () => hostHears() === BROWSER_TONE);
  expect(await hostConnected()).toBe(true);
  expect(unit.attempts().length).toBe(joins);
});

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

test("the sound server cutting the host off ends its call, and the window says why", async () => {
  await step(host, "a double press on Lounge again", (s) =>
    s.execute(
      `const row = [...document.querySelectorAll('[data-testid="channel-row"]')].find((r) => r.textContent.trim() === "Lounge");
       if (!row) return false;
       row.click();
       row.click();
       return true;`,
    ),
  );
  await step(host, "the call connected again", hostConnected, 30_000);
  await until("bob hearing the host", async () => (await dominantTone(bob, TONES)) === HOST_TONE);
  // A source that goes away is not enough: the sound server moves its streams to another one.
  // Every client's connection cut is.
  const unix = pactl("list", "short", "modules").stdout.split("\n").find((l) => l.includes("module-native-protocol-unix"));
  expect(unix).toBeDefined();
  spawnSync("pactl", ["unload-module", unix!.split("\t")[0]!], { timeout: 10_000 });
  secondSource = null;
  await step(host, "the toast saying why", (s) =>
    s.execute(`return [...document.querySelectorAll('[data-testid="toast"]')].some((t) => /stopped working: /.test(t.textContent));`),
  );
  await step(host, "the call panel offering Join", (s) => hostPanelButton(s, "Join"));
  expect(await hostConnected()).toBe(false);
  await saveScreenshot(host, "host-call-sound-server-gone");
  await until("bob's list without ann", async () => (await bobListed()).join() === "bob");
  await until("the host's list without ann", async () => (await hostListed()).join() === "bob");
  expect(hostJournal("room.media_devices_error")).toMatch(/stopped working: /);
});
