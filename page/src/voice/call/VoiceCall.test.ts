import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MicPipeline, MicPipelineOptions } from "../mic/micPipeline";
import { normaliseMicSettings, type MicSettings } from "../mic/micSettings";
import type { CallAudio, RemoteChain } from "./remoteAudio";
import type { PublishedTrack, RemoteTrackInfo, RoomEvents, VoiceRoomPort } from "./roomPort";
import type { TokenResult } from "./voiceApi";
import { callWorld } from "./testing/callWorld";
import { GONE_TEXT, VIEW_ONLY_TEXT, VoiceCall } from "./VoiceCall";

function fakeWorld(
  options: { token?: TokenResult; micEnabled?: boolean; deafened?: boolean; connect?: () => Promise<void>; publish?: () => Promise<void> } = {},
) {
  const log: string[] = [];
  let events: RoomEvents | null = null;
  const roomEvents: RoomEvents[] = [];
  const pipelineOptions: MicPipelineOptions[] = [];
  const remote: string[] = [];
  const micTrack: PublishedTrack & { muted: boolean } = {
    muted: false,
    get isMuted() {
      return this.muted;
    },
    mute: async () => void (micTrack.muted = true),
    unmute: async () => void (micTrack.muted = false),
    replaceTrack: async () => undefined,
  };
  const room: VoiceRoomPort = {
    connect: async (url, token) => {
      log.push(`connect ${url} ${token}`);
      await options.connect?.();
    },
    disconnect: async () => void log.push("disconnect"),
    remoteIdentities: () => [...remote],
    localQuality: () => null,
    publishMicrophone: async () => {
      await options.publish?.();
      return micTrack;
    },
    publishVideo: async () => micTrack,
    publishScreenAudio: async () => micTrack,
    unpublish: async () => undefined,
    peerStats: async () => [],
  };
  const chains: (RemoteChain & { gain: number; rms: number; dropped: boolean })[] = [];
  const audio: CallAudio = {
    referenceStream: null,
    addChain(track: RemoteTrackInfo, screenAudio: boolean) {
      const chain = {
        trackId: track.sid,
        identity: track.identity,
        screenAudio,
        gain: -1,
        rms: 0,
        dropped: false,
        setGain(g: number) {
          chain.gain = g;
        },
        level: () => chain.rms,
        drop() {
          chain.dropped = true;
        },
      };
      chains.push(chain);
      return chain;
    },
    close: () => void log.push("audio closed"),
  };
  let settings: MicSettings = normaliseMicSettings({});
  let micLevel = 0;
  const deviceMuted: boolean[] = [];
  const pushToTalkSent: boolean[] = [];
  const pipeline: MicPipeline = {
    track: {} as MediaStreamTrack,
    cleanup: () => void log.push("pipeline cleanup"),
    enableMonitor: () => undefined,
    disableMonitor: () => undefined,
    getMicLevel: () => micLevel,
    setSettings: (s) => void (settings = s),
    getSettings: () => settings,
    setPushToTalk: (pressed) => void pushToTalkSent.push(pressed),
    setDeviceMuted: (m) => void deviceMuted.push(m),
    getChainStatus: () => null,
    setReferenceStream: () => undefined,
    getCaptureSettings: () => null,
    setDenoise: (on) => void (settings = { ...settings, noiseCancellation: on }),
    denoiseApplied: () => true,
  };
  const world = callWorld({
    token: options.token,
    micEnabled: options.micEnabled,
    deafened: options.deafened,
    volumes: { loud: 3, zero: 0 },
    engine: async () => ({
      createRoom: (e) => {
        events = e;
        roomEvents.push(e);
        return room;
      },
      openPipeline: async (_device, opened) => {
        pipelineOptions.push(opened);
        return pipeline;
      },
      createAudio: () => audio,
      video: true,
    }),
  });
  const addRemote = (identity: string, sid = `${identity}-audio`) => {
    remote.push(identity);
    events!.participantConnected(identity);
    events!.trackSubscribed({
      sid,
      kind: "audio",
      source: "microphone",
      identity,
      mediaStreamTrack: {} as MediaStreamTrack,
      attach: () => ({}) as HTMLMediaElement,
      detach: () => undefined,
    });
    return chains[chains.length - 1]!;
  };
  return {
    ...world,
    call: new VoiceCall(world.deps),
    room,
    log,
    micTrack,
    deviceMuted,
    chains,
    addRemote,
    events: () => events!,
    roomEvents,
    pipelineOptions,
    pushToTalkSent,
    setMicLevel: (level: number) => void (micLevel = level),
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("joining", () => {
  it.each<[string, TokenResult, string | null, boolean]>([
    ["403 view_only", { ok: false, status: 403, code: "view_only" }, VIEW_ONLY_TEXT, true],
    ["404", { ok: false, status: 404, code: null }, GONE_TEXT, true],
    ["403 without a code", { ok: false, status: 403, code: null }, null, false],
    ["500", { ok: false, status: 500, code: null }, null, false],
  ])("a token answer %s", async (_name, token, toast, disconnected) => {
    const world = fakeWorld({ token });
    await world.call.join(world.target);
    expect(world.toasts).toEqual(toast ? [toast] : []);
    expect(world.disconnects.length > 0).toBe(disconnected);
    expect(world.call.view().phase).toBe("idle");
    expect(world.journal.some(([, ev, data]) => ev === "voice.token_failed" && (data as { status: number }).status === (token.ok ? 0 : token.status))).toBe(true);
  });

  it.each(["connect", "publish"] as const)("a join failing at %s leaves the room, and that room's late end leaves the next call alone", async (step) => {
    let failures = 1;
    const failOnce = () => (failures-- > 0 ? Promise.reject(new Error(`${step} failed`)) : Promise.resolve());
    const world = fakeWorld({ [step]: failOnce });
    await world.call.join(world.target);
    expect(world.log.filter((line) => line === "disconnect")).toHaveLength(1);
    expect(world.call.view().phase).toBe("idle");
    expect(world.journal.some(([level, ev]) => level === "error" && ev === "voice.join_failed")).toBe(true);

    await world.call.join(world.target);
    expect(world.call.view().phase).toBe("connected");
    const [failed] = world.roomEvents;
    failed!.disconnected("timeout");
    failed!.participantConnected("ghost");
    expect(world.call.view().phase).toBe("connected");
    expect(world.sounds).not.toContain("selfLeave");
    expect(world.sounds).not.toContain("participantJoin");
  });

  it.each<[string, TokenResult, string]>([
    ["500", { ok: false, status: 500, code: null }, "The server did not let you join (HTTP 500). Try again in a moment."],
    ["403 without a code", { ok: false, status: 403, code: null }, "The server did not let you join (HTTP 403). Try again in a moment."],
  ])("a refused token (%s) leaves the call failed with its reason until the next join", async (_name, token, reason) => {
    const world = fakeWorld({ token });
    await world.call.join(world.target);
    expect(world.call.view()).toMatchObject({ phase: "idle", failure: reason });
  });

  it("a forwarding unit that cannot be reached fails the join with a reason; a new join clears it", async () => {
    let failures = 1;
    const world = fakeWorld({
      connect: () => (failures-- > 0 ? Promise.reject(new Error("could not establish signal connection: wss://sfu.example/rtc?access_token=secret")) : Promise.resolve()),
    });
    await world.call.join(world.target);
    expect(world.call.view()).toMatchObject({ phase: "idle", failure: "The voice server could not be reached. Check your connection and try again." });
    expect(world.call.view().failure).not.toContain("secret");
    await world.call.join(world.target);
    expect(world.call.view()).toMatchObject({ phase: "connected", failure: null });
  });

  it("connects, publishes, reports and posts the self status", async () => {
    const world = fakeWorld();
    await world.call.join(world.target);
    expect(world.log).toContain("connect wss://sfu.example tok");
    expect(world.call.view()).toMatchObject({ phase: "connected", insecureSignalling: false });
    expect(world.sounds).toEqual(["selfJoin"]);
    expect(world.participantReports).toEqual([["7", ["me"]]]);
    expect(world.posts).toEqual([
      { path: "/voice-state", body: { channelId: "7", participants: ["me"], clientId: "client-1" } },
      { path: "/voice-state/self-status", body: { channelId: "7", muted: false, deafened: false } },
    ]);
    expect(world.controls()).toMatchObject({ isMicEnabled: true, isDeafened: false, micLocked: false, denoiseOn: false });
  });

  it("a view that goes away during the join stops it before the room connects", async () => {
    const world = fakeWorld();
    const joining = world.call.join(world.target);
    await world.call.end();
    await joining;
    expect(world.log.some((l) => l.startsWith("connect"))).toBe(false);
    expect(world.call.view().phase).toBe("idle");
    await world.call.join(world.target);
    expect(world.call.view().phase).toBe("connected");
  });

  it("a second join while one runs is ignored", async () => {
    const world = fakeWorld();
    await Promise.all([world.call.join(world.target), world.call.join(world.target)]);
    expect(world.log.filter((l) => l.startsWith("connect"))).toHaveLength(1);
  });

  it("with the stored deafen flag every voice starts at 0 and the microphone muted", async () => {
    const world = fakeWorld({ deafened: true });
    await world.call.join(world.target);
    const chain = world.addRemote("ann");
    expect(chain.gain).toBe(0);
    expect(world.micTrack.muted).toBe(true);
    expect(world.posts.find((p) => p.path === "/voice-state/self-status")!.body).toMatchObject({ muted: true, deafened: true });
  });

  it("with the stored deafen flag the voices already in the room start at 0 too", async () => {
    let chain: { gain: number } | null = null;
    const world = fakeWorld({ deafened: true, connect: async () => void (chain = world.addRemote("ann")) });
    await world.call.join(world.target);
    expect(chain!.gain).toBe(0);
  });

  it("marks signalling over plain ws as insecure", async () => {
    const world = fakeWorld({ token: { ok: true, answer: { token: "t", livekitUrl: "ws://sfu.example" } } });
    await world.call.join(world.target);
    expect(world.call.view().insecureSignalling).toBe(true);
  });
});

describe("mute and deafen", () => {
  it("server-muted with the microphone off: toggling does nothing and the control is locked", async () => {
    const world = fakeWorld({ token: { ok: true, answer: { token: "t", livekitUrl: "wss://x", serverMuted: true } } });
    await world.call.join(world.target);
    world.call.toggleMic();
    expect(world.micTrack.muted).toBe(true);
    expect(world.controls()).toMatchObject({ isMicEnabled: false, micLocked: true });
  });

  it("deafening with the microphone on turns it off; undeafening leaves it off", async () => {
    const world = fakeWorld();
    await world.call.join(world.target);
    const chain = world.addRemote("ann");
    expect(chain.gain).toBe(1);
    world.call.toggleDeafen();
    expect(chain.gain).toBe(0);
    expect(world.micTrack.muted).toBe(true);
    expect(world.prefs).toEqual({ micEnabled: false, deafened: true });
    world.call.toggleDeafen();
    expect(chain.gain).toBe(1);
    expect(world.controls()).toMatchObject({ isMicEnabled: false, isDeafened: false });
    expect(world.sounds.slice(-2)).toEqual(["deafenOn", "deafenOff"]);
  });

  it("turning the microphone on undeafens first", async () => {
    const world = fakeWorld({ deafened: true });
    await world.call.join(world.target);
    world.call.toggleMic();
    expect(world.controls()).toMatchObject({ isMicEnabled: true, isDeafened: false });
    expect(world.micTrack.muted).toBe(false);
    expect(world.posts.at(-1)!.body).toEqual({ channelId: "7", muted: false, deafened: false });
  });

  it("a moderator's mute by the forwarding unit follows into the flag and the self status", async () => {
    const world = fakeWorld();
    await world.call.join(world.target);
    world.events().localMicrophoneMuted(true);
    expect(world.controls()?.isMicEnabled).toBe(false);
    expect(world.posts.at(-1)).toEqual({ path: "/voice-state/self-status", body: { channelId: "7", muted: true, deafened: false } });
  });
});

describe("server moderation during the call", () => {
  it("a server deafen silences voices and turns the microphone off; the locks follow", async () => {
    const world = fakeWorld();
    await world.call.join(world.target);
    const chain = world.addRemote("ann");
    world.call.setServerModeration(false, true);
    expect(chain.gain).toBe(0);
    expect(world.micTrack.muted).toBe(true);
    expect(world.controls()).toMatchObject({ micLocked: true, deafenLocked: true });
    world.call.toggleDeafen();
    expect(world.controls()?.isDeafened).toBe(true);
  });
});

describe("while connected", () => {
  it("lights speakers by level; a volume of 0 still counts at 1×, a volume of 3 at 3×", async () => {
    const world = fakeWorld();
    await world.call.join(world.target);
    const zero = world.addRemote("zero");
    const loud = world.addRemote("loud");
    zero.rms = 0.002;
    loud.rms = 0.0007;
    world.advance(50);
    expect([...world.speakers()].sort()).toEqual(["loud", "zero"]);
    zero.rms = 0;
    loud.rms = 0;
    world.advance(550);
    expect(world.speakers().size).toBe(0);
  });

  it("reminds the user who talks while muted", async () => {
    const world = fakeWorld({ micEnabled: false });
    await world.call.join(world.target);
    world.setMicLevel(0.05);
    world.advance(500);
    expect(world.toasts).toEqual(["You're muted"]);
    world.advance(5_000);
    expect(world.toasts).toHaveLength(1);
  });

  it("reports joins, leaves and every 60 s without screen publishers", async () => {
    const world = fakeWorld();
    await world.call.join(world.target);
    const chain = world.addRemote("ann");
    world.addRemote("ann#screen", "ann-screen-audio");
    expect(world.participantReports.at(-1)).toEqual(["7", ["me", "ann"]]);
    world.advance(60_000);
    expect(world.posts.at(-1)!.body).toEqual({ channelId: "7", participants: ["me", "ann"], clientId: "client-1" });
    world.events().participantDisconnected("ann");
    expect(chain.dropped).toBe(true);
    expect(world.sounds).toContain("participantLeave");
  });

  it("journals voice.stats from the second 10 s sample on", async () => {
    const world = fakeWorld();
    await world.call.join(world.target);
    world.advance(10_000);
    await Promise.resolve();
    expect(world.journal.some(([, ev]) => ev === "voice.stats")).toBe(false);
    world.advance(10_000);
    await vi.waitFor(() => expect(world.journal.some(([, ev]) => ev === "voice.stats")).toBe(true));
    const [, , record] = world.journal.find(([, ev]) => ev === "voice.stats")!;
    expect(record).toMatchObject({ participants: 1, aIn: { kbps: 0 } });
  });

  it("the push-to-talk key reaches the pipeline while connected, and no longer after leaving", async () => {
    const world = fakeWorld();
    await world.call.join(world.target);
    world.pushToTalk(true);
    world.pushToTalk(false);
    await world.call.leave();
    world.pushToTalk(true);
    expect(world.pushToTalkSent).toEqual([true, false]);
  });

  it("a device switch opens the new pipeline with the listener that turns denoise off", async () => {
    const world = fakeWorld();
    await world.call.join(world.target);
    world.controls()!.setDenoise(true);
    expect(world.controls()!.denoiseOn).toBe(true);
    await world.call.switchDevice("usb-mic");
    expect(world.pipelineOptions).toHaveLength(2);
    // The chain gave up its canceller (error 1) and the settings no longer ask for it.
    world.call.currentPipeline()!.setDenoise(false);
    world.pipelineOptions[1]!.onEvent!({ kind: 1, code: 1, text: "Noise canceller CPU overuse (disabled, error code 1)" });
    expect(world.controls()!.denoiseOn).toBe(false);
  });

  it("leaving posts the remaining people without the user and resets", async () => {
    const world = fakeWorld();
    await world.call.join(world.target);
    world.addRemote("ann");
    await world.call.leave();
    expect(world.log.slice(-3)).toEqual(["pipeline cleanup", "audio closed", "disconnect"]);
    expect(world.participantReports.at(-1)).toEqual(["7", []]);
    expect(world.posts.at(-1)).toEqual({ path: "/voice-state", body: { channelId: "7", participants: ["ann"] } });
    expect(world.disconnects).toHaveLength(1);
    expect(world.controls()).toBeNull();
    expect(world.journal.some(([, ev]) => ev === "voice.leave")).toBe(true);
  });

  it("a disconnect from the other side resets and plays selfLeave", async () => {
    const world = fakeWorld();
    await world.call.join(world.target);
    world.events().disconnected("SERVER_SHUTDOWN");
    expect(world.call.view().phase).toBe("idle");
    expect(world.sounds.at(-1)).toBe("selfLeave");
    expect(world.disconnects).toHaveLength(0);
  });
});
