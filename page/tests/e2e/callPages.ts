// What the call tests share: the local server with the forwarding unit as its voice, a Chromium
// whose fake microphone plays a generated tone, and what they do to each page: an identity on the
// local server, a record of the page's peer connections, and a tone meter on what arrives
// through them.
import { writeFileSync } from "node:fs";
import { chromium, type Browser, type Page } from "playwright-core";
import { startCommunityServer, type CommunityServer } from "../../../testing/community-server/server.mjs";
import { startForwardingUnit, type ForwardingUnit } from "../../../testing/forwarding-unit/unit.mjs";
import type { VoiceControls } from "../../../testing/community-server/voice.mjs";
import { chromiumPath } from "./browser";

declare global {
  interface Window {
    __LUMETTA_PCS__: RTCPeerConnection[];
  }
}

/** A mono 16-bit WAV of a sine at `frequency`, long enough that its loop point rarely matters. */
export function writeToneWav(path: string, frequency: number, seconds = 6, rate = 48_000) {
  const n = seconds * rate;
  const data = Buffer.alloc(44 + n * 2);
  data.write("RIFF", 0);
  data.writeUInt32LE(36 + n * 2, 4);
  data.write("WAVEfmt ", 8);
  data.writeUInt32LE(16, 16);
  data.writeUInt16LE(1, 20);
  data.writeUInt16LE(1, 22);
  data.writeUInt32LE(rate, 24);
  data.writeUInt32LE(rate * 2, 28);
  data.writeUInt16LE(2, 32);
  data.writeUInt16LE(16, 34);
  data.write("data", 36);
  data.writeUInt32LE(n * 2, 40);
  for (let i = 0; i < n; i++) data.writeInt16LE(Math.round(0.3 * 32767 * Math.sin((2 * Math.PI * frequency * i) / rate)), 44 + i * 2);
  writeFileSync(path, data);
}

/**
 * Runs in every page before its scripts: the journal goes to an array, peer connections are
 * remembered, and the voice activity detector is set to pass a steady tone (it is built to
 * hold back what does not sound like speech, and a sine does not).
 */
export function callPageInit() {
  (window as { __LUMETTA_JOURNAL_TEST__?: unknown[] }).__LUMETTA_JOURNAL_TEST__ = [];
  const pcs: RTCPeerConnection[] = [];
  (window as unknown as { __LUMETTA_PCS__: RTCPeerConnection[] }).__LUMETTA_PCS__ = pcs;
  const Native = window.RTCPeerConnection;
  window.RTCPeerConnection = class extends Native {
    constructor(config?: RTCConfiguration) {
      super(config);
      pcs.push(this);
    }
  } as typeof RTCPeerConnection;
  const key = "lumetta-mic-processing-settings";
  if (!localStorage.getItem(key)) localStorage.setItem(key, JSON.stringify({ vadUseDetector: false, vadThreshold: -100, vadAutoThreshold: 4 }));
}

/** The strongest of `frequencies` in what the page receives, or null while it hears nothing. */
export function dominantTone(page: Page, frequencies: number[]): Promise<number | null> {
  return page.evaluate(async (wanted) => {
    const w = window as unknown as { __toneMeters?: Map<MediaStreamTrack, AnalyserNode> };
    const meters = (w.__toneMeters ??= new Map());
    const tracks = window.__LUMETTA_PCS__.flatMap((pc) => (pc.connectionState === "closed" ? [] : pc.getReceivers()))
      .map((r) => r.track)
      .filter((t) => t.kind === "audio" && t.readyState === "live" && !t.muted);
    let best: { f: number; power: number } | null = null;
    for (const track of tracks) {
      let analyser = meters.get(track);
      if (!analyser) {
        const context = new AudioContext();
        analyser = context.createAnalyser();
        analyser.fftSize = 8192;
        context.createMediaStreamSource(new MediaStream([track])).connect(analyser);
        await context.resume();
        meters.set(track, analyser);
        await new Promise((resolve) => setTimeout(resolve, 250));
      }
      const samples = new Float32Array(analyser.fftSize);
      analyser.getFloatTimeDomainData(samples);
      const rate = analyser.context.sampleRate;
      let energy = 0;
      for (const s of samples) energy += s * s;
      if (Math.sqrt(energy / samples.length) < 0.001) continue;
      for (const f of wanted) {
        // Goertzel power at f.
        const c = 2 * Math.cos((2 * Math.PI * f) / rate);
        let p1 = 0;
        let p2 = 0;
        for (const s of samples) {
          const v = s + c * p1 - p2;
          p2 = p1;
          p1 = v;
        }
        const power = p1 * p1 + p2 * p2 - c * p1 * p2;
        if (!best || power > best.power) best = { f, power };
      }
    }
    return best?.f ?? null;
  }, frequencies);
}

/** Creates an identity named `username` and joins the local server (claiming it with `ownerToken`). */
export async function onboardAndJoinServer(page: Page, pageUrl: string, server: CommunityServer, username: string, ownerToken?: string) {
  await page.goto(pageUrl);
  await page.getByText("Create New Identity").waitFor({ timeout: 60_000 });
  await page.getByText("Create New Identity").click();
  await page.getByPlaceholder("Username...").fill(username);
  await page.getByText("Next").click();
  await page.getByPlaceholder("Passphrase...", { exact: true }).fill("correct horse");
  await page.getByPlaceholder("Confirm passphrase...").fill("correct horse");
  const download = page.waitForEvent("download");
  await page.getByText("Create Identity").click();
  await download;
  await page.getByTestId("main-screen").waitFor();
  await page.getByRole("button", { name: "Add new server" }).click();
  await page.getByPlaceholder("Server name...").fill("Local Test");
  await page.getByPlaceholder("chat.example.org or 192.168.1.10:4000").fill(server.url.replace("http://", "") + "/");
  await page.getByRole("button", { name: "Add Server" }).click();
  if (ownerToken) {
    await page.getByText("Owner Token Required").waitFor();
    await page.getByPlaceholder("Owner token...").fill(ownerToken);
    await page.getByRole("button", { name: "Claim Ownership" }).click();
  }
  await page.locator('[data-testid="channel-row"]').first().waitFor({ timeout: 20_000 });
}

export interface CallServers {
  server: CommunityServer;
  voice: VoiceControls;
  unit: ForwardingUnit;
  /** The id of the server's voice channel "Lounge". */
  lounge: string;
  close(): Promise<void>;
}

/** The local community server whose voice runs on a test forwarding unit. */
export async function startCallServers(): Promise<CallServers> {
  const server = await startCommunityServer();
  const voice = server.voice as VoiceControls;
  const unit = await startForwardingUnit({ apiKey: voice.unit.apiKey, apiSecret: voice.unit.apiSecret });
  voice.setLivekitUrl(unit.url);
  const lounge = String([...server.chat.model.channels.values()].find((c: { type: string }) => c.type === "voice")!.id);
  return {
    server,
    voice,
    unit,
    lounge,
    async close() {
      await unit.close();
      await server.close();
    },
  };
}

/** A headless Chromium whose microphone plays `wav`, with one page set up by `callPageInit`. */
export async function callBrowser(wav: string, extraArgs: string[] = []): Promise<{ browser: Browser; page: Page }> {
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []),
      "--use-fake-device-for-media-stream",
      "--use-fake-ui-for-media-stream",
      `--use-file-for-fake-audio-capture=${wav}`,
      "--autoplay-policy=no-user-gesture-required",
      // Where loopback is the only network (the host tests) Chromium would offer no candidate.
      "--allow-loopback-in-peer-connection",
      "--disable-gpu",
      "--no-first-run",
      ...extraArgs,
    ],
  });
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 800 } });
  await context.addInitScript(callPageInit);
  return { browser, page: await context.newPage() };
}

/** Waits for `check` to hold, failing with `what` after `timeoutMs`. */
export async function until(what: string, check: () => boolean | Promise<boolean>, timeoutMs = 30_000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/** The names a page lists under the voice channel `channel`. */
export const listedIn = (page: Page, channel: string) =>
  page.locator(`[data-testid="channel-row"][data-channel-id="${channel}"] ~ [data-testid="voice-participant"] [data-testid="participant-name"]`).allInnerTexts();
