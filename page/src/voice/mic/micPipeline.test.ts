import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMicPipeline } from "./micPipeline";
import { micPipelineStatus } from "./micPipelineStatus";
import { normaliseMicSettings } from "./micSettings";

// A stand-in Web Audio graph that records connections and the worklet's messages.
class FakeNode {
  connections: [FakeNode, number, number][] = [];
  connect(target: FakeNode, output = 0, input = 0) {
    this.connections.push([target, output, input]);
    return target;
  }
  disconnect() {
    this.connections = [];
  }
}

let posted: { type: string; key: number; value: number }[] = [];
let worklet: (FakeNode & { port: { postMessage: (m: never) => void; onmessage: ((e: MessageEvent) => void) | null } }) | null = null;
let captures: MediaStreamConstraints[] = [];
let workletFails = false;
let sources: (FakeNode & { stream: unknown })[] = [];

function fakeTrack() {
  return { kind: "audio", muted: false, stop: vi.fn(), getSettings: () => ({ sampleRate: 48_000 }), addEventListener: () => undefined, applyConstraints: vi.fn(async () => undefined) };
}
const fakeStream = (tracks = [fakeTrack()]) => ({ getAudioTracks: () => tracks, getTracks: () => tracks });

beforeEach(() => {
  posted = [];
  worklet = null;
  captures = [];
  workletFails = false;
  sources = [];
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.stubGlobal("fetch", async (path: string) => ({ ok: true, status: 200, text: async () => `// ${path}`, arrayBuffer: async () => new ArrayBuffer(8) }));
  vi.stubGlobal("WebAssembly", { compile: async () => ({}) });
  Object.defineProperty(navigator, "mediaDevices", {
    configurable: true,
    value: { getUserMedia: async (c: MediaStreamConstraints) => (captures.push(c), fakeStream()) },
  });
  URL.createObjectURL = () => "blob:worklet";
  URL.revokeObjectURL = () => undefined;
  vi.stubGlobal(
    "AudioContext",
    class {
      destination = new FakeNode();
      audioWorklet = { addModule: async () => (workletFails ? Promise.reject(new Error("no worklet")) : undefined) };
      createMediaStreamSource = (stream: unknown) => {
        const node = Object.assign(new FakeNode(), { stream });
        sources.push(node);
        return node;
      };
      createGain = () => Object.assign(new FakeNode(), { gain: { value: 1 } });
      createAnalyser = () => Object.assign(new FakeNode(), { fftSize: 0, getFloatTimeDomainData: (b: Float32Array) => b.fill(0.5) });
      createMediaStreamDestination = () => Object.assign(new FakeNode(), { stream: fakeStream() });
      close = async () => undefined;
    },
  );
  vi.stubGlobal(
    "AudioWorkletNode",
    class extends FakeNode {
      port = { postMessage: (m: never) => void posted.push(m), onmessage: null };
      constructor() {
        super();
        worklet = this as never;
      }
    },
  );
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const flush = () => new Promise((r) => setTimeout(r, 0));

describe("createMicPipeline", () => {
  it("sends every setting, then the mute state, and publishes the chain's output", async () => {
    const pipeline = await createMicPipeline("usb-1", { settings: normaliseMicSettings({}) });
    expect(posted.map((m) => m.key)).toEqual([...[...Array(37).keys()].filter((k) => k !== 12), 100]);
    expect(captures[0]!.audio).toMatchObject({ deviceId: { exact: "usb-1" }, channelCount: { ideal: 1 }, echoCancellation: { ideal: true } });
    expect(pipeline.denoiseApplied()).toBe(true);
    expect(micPipelineStatus()).toMatchObject({ active: true, denoiseApplied: true, workletError: null });
    expect(pipeline.getMicLevel()).toBeCloseTo(0.5);
  });

  it("a gate threshold change sends exactly one pair and does not reopen the device", async () => {
    const pipeline = await createMicPipeline(null, { settings: normaliseMicSettings({}) });
    posted = [];
    pipeline.setSettings(normaliseMicSettings({ gateThreshold: -30 }));
    await flush();
    expect(posted).toEqual([{ type: "setting", key: 34, value: -30 }]);
    expect(captures).toHaveLength(1);
  });

  it("built-in processing with raw Denoise reopens with every browser stage off and connects the reference", async () => {
    const reference = fakeStream();
    const pipeline = await createMicPipeline(null, { settings: normaliseMicSettings({ noiseCancellation: true }), referenceStream: reference as never });
    const node = worklet!;
    // Without built-in processing the reference stays unconnected.
    expect(sources.filter((n) => n.stream === reference)).toHaveLength(0);
    pipeline.setSettings(normaliseMicSettings({ noiseCancellation: true, builtinProcessing: true }));
    await flush();
    expect(captures[1]!.audio).toMatchObject({ echoCancellation: { exact: false }, noiseSuppression: { exact: false }, autoGainControl: { exact: false } });
    const fromReference = sources.filter((n) => n.stream === reference);
    expect(fromReference).toHaveLength(1);
    expect(fromReference[0]!.connections).toEqual([[node, 0, 1]]);
    expect(posted.filter((m) => m.key === 17).at(-1)).toEqual({ type: "setting", key: 17, value: 1 });
  });

  it("a worklet that will not start publishes the raw track and says why", async () => {
    workletFails = true;
    const pipeline = await createMicPipeline(null, {});
    expect(pipeline.denoiseApplied()).toBe(false);
    expect(micPipelineStatus().workletError).toBe("no worklet");
    expect(posted).toEqual([]);
  });

  it("a chain error 1 with the canceller off turns Denoise off with its code", async () => {
    const events: number[] = [];
    await createMicPipeline(null, { settings: normaliseMicSettings({ noiseCancellation: true }), onEvent: (e) => void events.push(e.kind) });
    const stats = Array(31).fill(0);
    worklet!.port.onmessage!({ data: { type: "status", stats, events: [1 * 2 ** 32 + 1] } } as MessageEvent);
    expect(micPipelineStatus()).toMatchObject({ autoDisabledCode: 1 });
    expect(micPipelineStatus().settings!.noiseCancellation).toBe(false);
    expect(events).toEqual([1]);
  });

  it("a missing module is the chain error and the call goes on", async () => {
    vi.stubGlobal("fetch", async (path: string) => ({ ok: !path.endsWith(".wasm"), status: 404, text: async () => "", arrayBuffer: async () => new ArrayBuffer(0) }));
    const pipeline = await createMicPipeline(null, {});
    expect(micPipelineStatus().workletError).toBe("audio-native.wasm: HTTP 404");
    expect(pipeline.track.kind).toBe("audio");
  });
});
