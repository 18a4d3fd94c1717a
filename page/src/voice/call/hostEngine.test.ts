// The whole call over the host's engine: the call's own logic (mute, deafen, volumes, speaking,
// moderation, reconnects) in front of a fake engine behind the bridge.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { normaliseMicSettings, settingPairs } from "../mic/micSettings";
import { micPipelineStatus } from "../mic/micPipelineStatus";
import { createHostEngine } from "./hostEngine";
import { STATUS_POLL_MS } from "./hostMicrophone";
import { callWorld } from "./testing/callWorld";
import { fakeHostBridge } from "./testing/fakeHostBridge";
import { VoiceCall } from "./VoiceCall";

function hostWorld(options: { deafened?: boolean; micDevice?: string | null } = {}) {
  const host = fakeHostBridge({
    connect: () => ({ identity: "me", participants: [{ identity: "ann", name: "ann", tracks: [{ sid: "TR_a", source: "microphone", muted: false }] }] }),
  });
  const world = callWorld({
    ...options,
    token: { ok: true, answer: { token: "tok", livekitUrl: "ws://127.0.0.1:7880", serverMuted: false, serverDeafened: false } },
    engine: async () => createHostEngine(host.bridge),
    liveSettings: true,
    isSecureOrLocal: () => true,
    now: 0,
  });
  return {
    ...world,
    host,
    call: new VoiceCall(world.deps),
    // What the server was sent, without where to.
    get posts() {
      return world.posts.map((p) => p.body);
    },
  };
}

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("a call through the host's engine", () => {
  it("chooses the microphone, sends the chain its settings, joins, publishes and sends them again", async () => {
    const world = hostWorld({ micDevice: "alsa_input.usb" });
    await world.call.join(world.target);
    const names = world.host.commands().map(([name]) => name);
    const pairs = settingPairs(normaliseMicSettings({})).length + 1;
    // Deafen is known before the room connects, so nobody is heard for a moment by mistake; ann,
    // already there, plays at her volume.
    expect(names.filter((n) => n !== "set_mic_setting")).toEqual([
      "set_devices",
      "set_deafened",
      "connect",
      "set_participant_volume",
      "publish_microphone",
    ]);
    expect(world.host.named("set_devices")).toEqual([{ input: "alsa_input.usb", output: null }]);
    expect(world.host.named("connect")).toEqual([{ url: "ws://127.0.0.1:7880", token: "tok" }]);
    expect(world.host.named("set_deafened")).toEqual([{ deafened: false }]);
    expect(world.host.named("set_participant_volume")).toEqual([{ identity: "ann", volume: 1 }]);
    // Every setting before the join, and again once the published microphone's chain exists,
    // each time with the device-muted flag last,
    expect(names.slice(1, 1 + pairs).every((n) => n === "set_mic_setting")).toBe(true);
    expect(names.slice(-pairs).every((n) => n === "set_mic_setting")).toBe(true);
    // and the call setting the device-muted flag once it is up.
    expect(names.length).toBe(2 * pairs + 6);
    expect(world.host.named("set_mic_setting").at(-1)).toEqual({ id: 100, value: 0 });
    expect(world.call.view().phase).toBe("connected");
    expect(world.sounds).toEqual(["selfJoin"]);
    expect(world.posts[0]).toMatchObject({ participants: ["me", "ann"] });
  });

  it("never offers a camera or a screen share", async () => {
    vi.stubGlobal("navigator", { mediaDevices: { getUserMedia: () => undefined, getDisplayMedia: () => undefined } });
    const world = hostWorld();
    await world.call.join(world.target);
    world.call.attachMedia({ toggleScreenShare: () => undefined, toggleCamera: () => undefined, stopAll: async () => undefined, sharing: false, cameraOn: false });
    expect(world.controls()).toMatchObject({ canUseCamera: false, canShareScreen: false });
    vi.unstubAllGlobals();
  });

  it("mute, deafen and the volume menu reach the host", async () => {
    const world = hostWorld();
    await world.call.join(world.target);
    world.host.calls.length = 0;
    world.call.toggleMic();
    world.setVolume("ann", 1.5);
    world.call.toggleDeafen();
    world.call.toggleDeafen();
    world.call.toggleMic();
    await flush();
    expect(world.host.commands()).toEqual([
      ["set_microphone_muted", { muted: true }],
      ["set_mic_setting", { id: 100, value: 1 }],
      ["set_participant_volume", { identity: "ann", volume: 1.5 }],
      ["set_participant_volume", { identity: "ann", volume: 0 }],
      ["set_deafened", { deafened: true }],
      ["set_participant_volume", { identity: "ann", volume: 1.5 }],
      ["set_deafened", { deafened: false }],
      ["set_microphone_muted", { muted: false }],
      ["set_mic_setting", { id: 100, value: 0 }],
    ]);
    expect(world.sounds.slice(1)).toEqual(["micOff", "deafenOn", "deafenOff", "micOn"]);
    expect(world.posts.at(-1)).toEqual({ channelId: "7", muted: false, deafened: false });
  });

  it("joining deafened starts with the host silenced and the microphone muted", async () => {
    const world = hostWorld({ deafened: true });
    await world.call.join(world.target);
    expect(world.host.named("set_deafened")).toEqual([{ deafened: true }]);
    expect(world.host.named("set_microphone_muted")).toEqual([{ muted: true }]);
    expect(world.host.named("set_participant_volume")).toEqual([{ identity: "ann", volume: 0 }]);
    expect(world.posts.at(-1)).toEqual({ channelId: "7", muted: true, deafened: true });
  });

  it("a settings change sends only what changed; push-to-talk sends flag 101", async () => {
    const world = hostWorld();
    await world.call.join(world.target);
    world.host.calls.length = 0;
    world.updateSettings({ gateThreshold: -30 });
    world.call.currentPipeline()!.setPushToTalk(true);
    expect(world.host.commands()).toEqual([
      ["set_mic_setting", { id: 34, value: -30 }],
      ["set_mic_setting", { id: 101, value: 1 }],
    ]);
  });

  it("the unit's speakers light the rings; the user's own ring follows the chain's level", async () => {
    const world = hostWorld();
    world.host.answer("stats", () => ({ chain: { frames: 10, levelDb: -20, sending: true } }));
    await world.call.join(world.target);
    world.host.emit({ type: "speaking", speakers: [{ identity: "ann", level: 0.3 }] });
    world.advance(STATUS_POLL_MS);
    await flush();
    world.advance(50);
    expect([...world.speakers()].sort()).toEqual(["ann", "me"]);
    expect(micPipelineStatus().status).toMatchObject({ frames: 10, levelDb: -20, sending: true });
    world.host.emit({ type: "speaking", speakers: [] });
    world.host.answer("stats", () => ({ chain: { levelDb: -100 } }));
    world.advance(STATUS_POLL_MS);
    await flush();
    world.advance(600);
    expect([...world.speakers()]).toEqual([]);
  });

  it("a moderator's mute from the unit turns the microphone off and is reported", async () => {
    const world = hostWorld();
    await world.call.join(world.target);
    world.host.emit({ type: "mute", identity: "me", sid: "TR_me", source: "microphone", muted: true });
    expect(world.controls()?.isMicEnabled).toBe(false);
    expect(world.posts.at(-1)).toEqual({ channelId: "7", muted: true, deafened: false });
  });

  it("an engine error is shown with its text and the call goes on", async () => {
    const world = hostWorld();
    await world.call.join(world.target);
    world.host.emit({ type: "error", message: "The output device was unplugged." });
    expect(world.toasts).toEqual(["The output device was unplugged."]);
    expect(world.call.view().phase).toBe("connected");
  });

  it("media that fails ends the call, and the user is told why", async () => {
    const world = hostWorld();
    await world.call.join(world.target);
    const why = "The microphone stopped working: Disconnected: No such entity";
    world.host.emit({ type: "error", message: why });
    world.host.emit({ type: "state", state: "disconnected", reason: why });
    expect(world.toasts).toEqual([why]);
    expect(world.call.view().phase).toBe("idle");
    expect(world.sounds.at(-1)).toBe("selfLeave");
    expect(world.controls()).toBeNull();
  });

  it("another microphone during the call moves the host's capture; one the host refuses keeps the old", async () => {
    const world = hostWorld({ micDevice: "usb_one" });
    await world.call.join(world.target);
    const first = world.call.currentPipeline();
    await world.call.switchDevice("usb_two");
    expect(world.host.named("set_devices").at(-1)).toEqual({ input: "usb_two", output: null });
    const second = world.call.currentPipeline();
    expect(second).not.toBe(first);
    expect(world.call.view().phase).toBe("connected");

    world.host.answer("set_devices", () => {
      throw 'there is no microphone "gone"';
    });
    await world.call.switchDevice("gone");
    expect(world.call.currentPipeline()).toBe(second);
    expect(console.warn).toHaveBeenCalledWith("[mic] failed to switch input device", expect.any(Error));
    expect(world.call.view().phase).toBe("connected");
  });

  it("a stored microphone the host does not have starts the call on the default", async () => {
    const world = hostWorld({ micDevice: "unplugged" });
    world.host.answer("set_devices", (args) => {
      if (args?.input !== null) throw 'there is no microphone "unplugged"';
      return null;
    });
    await world.call.join(world.target);
    expect(world.host.named("set_devices")).toEqual([
      { input: "unplugged", output: null },
      { input: null, output: null },
    ]);
    expect(world.call.view().phase).toBe("connected");
  });

  it("a resumed signalling socket keeps the call; one given up ends it and leaves Join", async () => {
    const world = hostWorld();
    await world.call.join(world.target);
    world.host.emit({ type: "journal", level: "warn", event: "room.signal_reconnecting" });
    world.host.emit({ type: "state", state: "reconnecting" });
    world.host.emit({ type: "state", state: "connected" });
    world.host.emit({ type: "journal", level: "info", event: "room.reconnected" });
    expect(world.call.view().phase).toBe("connected");
    expect(world.journal).toEqual(expect.arrayContaining([["warn", "room.signal_reconnecting"], ["info", "room.reconnected"]]));

    world.host.emit({ type: "state", state: "reconnecting" });
    world.host.emit({ type: "state", state: "disconnected", reason: "SIGNAL_CLOSE" });
    expect(world.call.view().phase).toBe("idle");
    expect(world.sounds.at(-1)).toBe("selfLeave");
    expect(world.controls()).toBeNull();
    expect(world.host.listening()).toBe(0);
  });

  it("leaving tells the host and stops reading the chain", async () => {
    const world = hostWorld();
    await world.call.join(world.target);
    await world.call.leave();
    expect(world.host.commands().at(-1)).toEqual(["leave", undefined]);
    expect(micPipelineStatus()).toMatchObject({ active: false, status: null });
    world.host.calls.length = 0;
    world.advance(STATUS_POLL_MS * 5);
    expect(world.host.calls).toEqual([]);
    expect(world.posts.at(-1)).toEqual({ channelId: "7", participants: ["ann"] });
  });

  it("a refused join fails it with the call's own text and leaves the host clean", async () => {
    const world = hostWorld();
    world.host.answer("connect", () => {
      throw "signalling: connection refused";
    });
    await world.call.join(world.target);
    expect(world.call.view()).toMatchObject({ phase: "idle", failure: "The voice server could not be reached. Check your connection and try again." });
    expect(world.host.commands().at(-1)).toEqual(["leave", undefined]);
  });
});
