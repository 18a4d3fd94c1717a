import { afterEach, describe, expect, it, vi } from "vitest";

const host = vi.hoisted(() => ({ present: true, answer: (): unknown => ({ available: true, reason: null }), asked: 0 }));
vi.mock("./hostBridge", () => ({
  get isDesktopHost() {
    return host.present;
  },
  invokeHost: async (command: string) => {
    if (command !== "plugin:voice|engine_available") throw new Error(`unexpected ${command}`);
    host.asked += 1;
    return host.answer();
  },
}));

async function fresh() {
  vi.resetModules();
  return import("./callSupport");
}

afterEach(() => {
  vi.unstubAllGlobals();
  host.present = true;
  host.asked = 0;
});

describe("the engine that places calls", () => {
  it("is the client library wherever the web view has WebRTC, without asking the host", async () => {
    vi.stubGlobal("RTCPeerConnection", function RTCPeerConnection() {});
    const support = await fresh();
    await support.askHostEngine();
    expect(support.callEngine()).toBe("client");
    expect(host.asked).toBe(0);
  });

  it.each<[string, () => unknown, "host" | null]>([
    ["the host has its engine", () => ({ available: true, reason: null }), "host"],
    ["the host lacks GStreamer's elements", () => ({ available: false, reason: "webrtcbin is missing" }), null],
    [
      "a host without the command",
      () => {
        throw "unknown command voice_engine_available";
      },
      null,
    ],
    ["a malformed answer", () => "yes", null],
  ])("without WebRTC, under the host: %s", async (_name, answer, engine) => {
    vi.stubGlobal("RTCPeerConnection", undefined);
    host.answer = answer;
    const support = await fresh();
    // Nothing is offered until the host has answered.
    expect(support.callEngine()).toBeNull();
    await Promise.all([support.askHostEngine(), support.askHostEngine()]);
    expect(support.callEngine()).toBe(engine);
    expect(support.callsSupported()).toBe(engine !== null);
    expect(host.asked).toBe(1);
  });

  it("a browser without WebRTC and without the host cannot place calls", async () => {
    vi.stubGlobal("RTCPeerConnection", undefined);
    host.present = false;
    const support = await fresh();
    await support.askHostEngine();
    expect(support.callEngine()).toBeNull();
    expect(host.asked).toBe(0);
  });
});
