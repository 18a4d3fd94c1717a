import { describe, expect, it } from "vitest";
import { readAudioStats } from "../views/CallStats";
import { sampleOf } from "./callStats";
import { createHostRoom, VOICE_ONLY_TEXT } from "./hostRoom";
import type { HostVoiceEvent } from "./hostVoiceBridge";
import type { RoomEvents } from "./roomPort";
import { fakeHostBridge } from "./testing/fakeHostBridge";

function recordingEvents() {
  const seen: string[] = [];
  const events: RoomEvents = {
    participantConnected: (id) => void seen.push(`joined ${id}`),
    participantDisconnected: (id) => void seen.push(`left ${id}`),
    trackSubscribed: (t) => void seen.push(`subscribed ${t.identity} ${t.sid} ${t.kind} ${t.source}`),
    trackUnsubscribed: (t) => void seen.push(`unsubscribed ${t.identity} ${t.sid}`),
    trackPublished: (source, id) => void seen.push(`published ${id} ${source}`),
    trackUnpublished: (source, id) => void seen.push(`unpublished ${id} ${source}`),
    localMicrophoneMuted: (muted) => void seen.push(`my mic muted ${muted}`),
    disconnected: (reason) => void seen.push(`disconnected ${reason}`),
    journal: (level, event, data) => void seen.push(`journal ${level} ${event} ${JSON.stringify(data ?? null)}`),
    qualityChanged: (q) => void seen.push(`quality ${q}`),
    reconnected: () => void seen.push("reconnected"),
    error: (message) => void seen.push(`error ${message}`),
  };
  return { events, seen };
}

const ann = { identity: "ann", name: "ann", tracks: [{ sid: "TR_a1", source: "microphone", muted: false }, { sid: "TR_a2", source: "camera", muted: false }] };

async function connected(participants: unknown[] = [ann]) {
  const host = fakeHostBridge({ connect: () => ({ identity: "me", participants: [{ identity: "me", name: "me", tracks: [] }, ...participants] }) });
  const { events, seen } = recordingEvents();
  const levels = new Map<string, number>();
  let published = 0;
  const room = createHostRoom(events, host.bridge, { levels, onPublished: () => void (published += 1) });
  await room.connect("ws://127.0.0.1:7880", "tok");
  return { host, room, seen, levels, published: () => published };
}

describe("joining through the host", () => {
  it("sends the unit's address and token, and takes the ones already there without announcing them", async () => {
    const { host, room, seen } = await connected();
    expect(host.commands()).toEqual([["connect", { url: "ws://127.0.0.1:7880", token: "tok" }]]);
    expect(room.remoteIdentities()).toEqual(["ann"]);
    // Their voice plays at once; their camera is not carried, so it is never subscribed.
    expect(seen).toEqual(["subscribed ann TR_a1 audio microphone"]);
    expect(host.listening()).toBe(1);
  });

  it("a refused join rejects with the host's text and stops listening", async () => {
    const host = fakeHostBridge({
      connect: () => {
        throw "the forwarding unit refused the token";
      },
    });
    const room = createHostRoom(recordingEvents().events, host.bridge, { levels: new Map(), onPublished: () => undefined });
    await expect(room.connect("ws://x", "bad")).rejects.toThrow("the forwarding unit refused the token");
    expect(host.listening()).toBe(0);
  });

  it("what the engine says while the join runs is applied after its answer, in order", async () => {
    const host = fakeHostBridge();
    let finish: (value: unknown) => void = () => undefined;
    host.answer("connect", () => new Promise((resolve) => (finish = resolve)));
    const { events, seen } = recordingEvents();
    const room = createHostRoom(events, host.bridge, { levels: new Map(), onPublished: () => undefined });
    const joining = room.connect("ws://x", "tok");
    await Promise.resolve();
    await Promise.resolve();
    host.emit({ type: "participant_joined", identity: "me", name: "me" });
    host.emit({ type: "participant_joined", identity: "ann", name: "ann" });
    host.emit({ type: "participant_joined", identity: "bob", name: "bob" });
    host.emit({ type: "track_published", identity: "me", sid: "TR_me", source: "microphone" });
    expect(seen).toEqual([]);
    finish({ identity: "me", participants: [ann] });
    await joining;
    // ann came with the answer; bob is new; the user's own publication is not a remote track.
    expect(seen).toEqual(["subscribed ann TR_a1 audio microphone", "joined bob"]);
    expect(room.remoteIdentities()).toEqual(["ann", "bob"]);
  });
});

describe("the engine's events as the call's", () => {
  it.each<[string, HostVoiceEvent[], string[]]>([
    ["someone joining, twice told", [{ type: "participant_joined", identity: "bob" }, { type: "participant_joined", identity: "bob" }], ["joined bob"]],
    [
      "a voice published and unpublished",
      [
        { type: "participant_joined", identity: "bob" },
        { type: "track_published", identity: "bob", sid: "TR_b1", source: "microphone" },
        { type: "track_unpublished", identity: "bob", sid: "TR_b1", source: "microphone" },
      ],
      ["joined bob", "subscribed bob TR_b1 audio microphone", "published bob microphone", "unsubscribed bob TR_b1", "unpublished bob microphone"],
    ],
    [
      "a screen share: its cue, its sound played, no video",
      [
        { type: "track_published", identity: "ann", sid: "TR_s1", source: "screen_share" },
        { type: "track_published", identity: "ann", sid: "TR_s2", source: "screen_share_audio" },
      ],
      ["published ann screen_share", "subscribed ann TR_s2 audio screen_share_audio", "published ann screen_share_audio"],
    ],
    ["a track of someone not yet announced announces them first", [{ type: "track_published", identity: "cy", sid: "TR_c", source: "microphone" }], ["joined cy", "subscribed cy TR_c audio microphone", "published cy microphone"]],
    ["leaving drops their tracks first", [{ type: "participant_left", identity: "ann" }], ["unsubscribed ann TR_a1", "left ann"]],
    ["someone unknown leaving", [{ type: "participant_left", identity: "zed" }], []],
    ["an unknown track unpublished", [{ type: "track_unpublished", identity: "ann", sid: "TR_zz", source: "microphone" }], []],
    [
      "a moderator mute of the user's microphone, then its end",
      [
        { type: "mute", identity: "me", sid: "TR_me", source: "microphone", muted: true },
        { type: "mute", identity: "me", sid: "TR_me", source: "microphone", muted: true },
        { type: "mute", identity: "me", sid: "TR_me", source: "microphone", muted: false },
      ],
      ["my mic muted true", "my mic muted false"],
    ],
    ["another's mute (the server's voice state shows it)", [{ type: "mute", identity: "ann", sid: "TR_a1", source: "microphone", muted: true }], []],
    ["quality", [{ type: "quality", quality: "poor" }], ["quality poor"]],
    ["journal records pass through", [{ type: "journal", level: "warn", event: "room.signal_reconnecting" }], ["journal warn room.signal_reconnecting null"]],
    ["errors with their texts", [{ type: "error", message: "microphone capture failed: no such device" }], ["error microphone capture failed: no such device"]],
    [
      "a dropped signalling socket that is resumed",
      [
        { type: "state", state: "reconnecting" },
        { type: "state", state: "connected" },
        { type: "state", state: "connected" },
      ],
      ["reconnected"],
    ],
    [
      "one that is given up ends the room, and nothing after counts",
      [
        { type: "state", state: "reconnecting" },
        { type: "state", state: "disconnected", reason: "SIGNAL_CLOSE" },
        { type: "participant_joined", identity: "late" },
      ],
      ["disconnected SIGNAL_CLOSE"],
    ],
    ["a disconnect without a reason", [{ type: "state", state: "disconnected" }], ["disconnected unknown"]],
  ])("%s", async (_name, sent, expected) => {
    const { host, seen } = await connected();
    seen.length = 0;
    for (const event of sent) host.emit(event);
    expect(seen).toEqual(expected);
  });

  it("speaker updates replace the levels; a named speaker always counts as speaking", async () => {
    const { host, levels } = await connected();
    host.emit({ type: "speaking", speakers: [{ identity: "ann", level: 0.4 }, { identity: "me", level: 0 }] });
    expect([...levels]).toEqual([["ann", 0.4], ["me", 0.01]]);
    host.emit({ type: "speaking", speakers: [] });
    expect(levels.size).toBe(0);
  });

  it("after the room ends it stops listening", async () => {
    const { host } = await connected();
    host.emit({ type: "state", state: "disconnected", reason: "ROOM_DELETED" });
    expect(host.listening()).toBe(0);
  });
});

describe("commands to the host", () => {
  it("publishing, muting, deafening and leaving", async () => {
    const { host, room, seen, published } = await connected();
    const mic = await room.publishMicrophone(null);
    expect(published()).toBe(1);
    await mic.mute();
    expect(mic.isMuted).toBe(true);
    // The engine confirming our own mute is not a moderator's.
    host.emit({ type: "mute", identity: "me", sid: "TR_me", source: "microphone", muted: true });
    await mic.unmute();
    room.setDeafened!(true);
    await room.disconnect();
    expect(host.commands().slice(1)).toEqual([
      ["publish_microphone", undefined],
      ["set_microphone_muted", { muted: true }],
      ["set_microphone_muted", { muted: false }],
      ["set_deafened", { deafened: true }],
      ["leave", undefined],
    ]);
    expect(seen.filter((s) => s.startsWith("my mic"))).toEqual([]);
    // The user's own leaving is not reported as the room ending.
    host.emit({ type: "state", state: "disconnected", reason: "CLIENT_INITIATED" });
    expect(seen.filter((s) => s.startsWith("disconnected"))).toEqual([]);
  });

  it("cameras and screen shares are refused: voice only", async () => {
    const { room } = await connected();
    const options = { name: "camera", source: "camera" as const, maxBitrate: 1, maxFramerate: 1, simulcast: true };
    await expect(room.publishVideo({} as MediaStreamTrack, options)).rejects.toThrow(VOICE_ONLY_TEXT);
    await expect(room.publishScreenAudio({} as MediaStreamTrack)).rejects.toThrow(VOICE_ONLY_TEXT);
  });

  it("the host's statistics read as the stats view and the journal's sample read a browser's", async () => {
    const { host, room } = await connected();
    host.answer("stats", () => ({ rttMs: 42, jitterMs: 3.5, packetsLost: 2, packetsReceived: 500, bytesSent: 20_480, bytesReceived: 10_240, inputLevelDb: -20 }));
    const reports = await room.peerStats();
    expect(readAudioStats(reports.map((r) => r.report))).toEqual({
      jitterMs: 3.5,
      packetsLost: 2,
      remoteAudioPct: null,
      receivedKb: 10,
      sentKb: 20,
      sentPackets: null,
    });
    const sample = sampleOf(reports, 0);
    expect(sample.subscriber.find((e) => e.type === "inbound-rtp")).toMatchObject({ packetsReceived: 500, jitter: 0.0035 });
    expect(sample.publisher.find((e) => e.type === "candidate-pair")).toMatchObject({ currentRoundTripTime: 0.042 });
  });
});
