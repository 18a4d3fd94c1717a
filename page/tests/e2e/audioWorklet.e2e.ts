// The microphone chain's worklet and WebAssembly module in Chromium's real audio worklet, rendered offline.
// Served from page/public, where `make page` builds the module before the page build copies both.
import { createServer, type Server } from "node:http";
import { readFile } from "node:fs/promises";
import { join, normalize } from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser } from "./browser";
import { listenOnLoopback } from "./loopback";

const PUBLIC = join(__dirname, "../../public");
const TYPES: Record<string, string> = { ".js": "text/javascript", ".wasm": "application/wasm", ".html": "text/html" };

let server: Server;
let origin: string;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  server = createServer(async (req, res) => {
    const path = normalize(new URL(req.url ?? "/", "http://x").pathname);
    if (path === "/") {
      res.writeHead(200, { "content-type": "text/html" }).end("<!doctype html><title>worklet</title>");
      return;
    }
    const file = join(PUBLIC, path);
    if (!file.startsWith(PUBLIC)) return void res.writeHead(404).end();
    try {
      const body = await readFile(file);
      res.writeHead(200, { "content-type": TYPES[path.slice(path.lastIndexOf("."))] ?? "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  origin = await listenOnLoopback(server);
  browser = await launchBrowser();
  page = await browser.newPage();
  await page.goto(origin + "/");
});

afterAll(async () => {
  await browser?.close();
  await new Promise<void>((resolve) => server.close(() => resolve()));
});

type Rendered = { output: number[]; input: number[]; messages: { type: string; stats?: number[]; message?: string }[] };

// Renders half a second of a known signal through the node at `rate`, with `settings` sent first.
function render(rate: number, settings: [number, number][]): Promise<Rendered> {
  return page.evaluate(
    async ({ rate, settings }) => {
      const context = new OfflineAudioContext(1, rate / 2, rate);
      await context.audioWorklet.addModule("/audio-worklet.js");
      const response = await fetch("/wasm/audio-native.wasm");
      const wasmModule = await WebAssembly.compile(await response.arrayBuffer());
      const node = new AudioWorkletNode(context, "noise-suppressor", {
        numberOfInputs: 2,
        numberOfOutputs: 1,
        outputChannelCount: [1],
        processorOptions: { wasmModule },
      });
      const messages: { type: string }[] = [];
      node.port.onmessage = (event) => messages.push(event.data);
      for (const [key, value] of settings) node.port.postMessage({ type: "setting", key, value });
      const buffer = context.createBuffer(1, rate / 2, rate);
      const samples = buffer.getChannelData(0);
      for (let i = 0; i < samples.length; i++) samples[i] = Math.sin(i / 13) * 0.4;
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(node, 0, 0);
      node.connect(context.destination);
      source.start();
      const rendered = await context.startRendering();
      await new Promise((resolve) => setTimeout(resolve, 100));
      return { output: Array.from(rendered.getChannelData(0)), input: Array.from(samples), messages };
    },
    { rate, settings },
  );
}

test("the chain delays the microphone by one 10 ms frame and posts its status", async () => {
  // Input mode 0 sends every frame; click suppression 0 leaves the signal as it is.
  const { output, input, messages } = await render(48000, [
    [7, 0],
    [31, 0],
  ]);
  expect(messages.find((m) => m.type === "error")).toBeUndefined();
  for (let i = 0; i < 480; i++) expect(output[i]).toBe(0);
  let worst = 0;
  for (let i = 480; i < output.length; i++) worst = Math.max(worst, Math.abs(output[i] - input[i - 480]));
  expect(worst).toBeLessThan(1e-6);
  const statuses = messages.filter((m) => m.type === "status");
  expect(statuses.length).toBeGreaterThan(5);
  const last = statuses[statuses.length - 1].stats!;
  expect(last).toHaveLength(31);
  expect(last[0]).toBeGreaterThan(40);
  expect(last[12]).toBeCloseTo(10 * Math.log10(0.08), 1);
});

test("a 22.05 kHz context gets the refusal and hears the microphone unprocessed", async () => {
  const { output, input, messages } = await render(22050, []);
  expect(messages.filter((m) => m.type === "error")).toEqual([{ type: "error", message: "unsupported sample rate" }]);
  let worst = 0;
  for (let i = 0; i < output.length; i++) worst = Math.max(worst, Math.abs(output[i] - input[i]));
  expect(worst).toBeLessThan(1e-6);
});
