import { describe, expect, test } from "vitest";
import { canonicalWatchLink, extractVideoId, normaliseVideoInput } from "./videoLinks";
import {
  backTarget,
  EMPTY_REPORT,
  expectedPosition,
  formatTime,
  playerStateName,
  readVolume,
  reconcile,
  sliderMaxSeconds,
  type PlayerReport,
  type WatchState,
} from "./watchSync";
import { parsePlayerMessage, playerCommand, volumeArgs } from "./playerMessages";
import { channelAddress, cleanText, detailsLine, toVideoDetails } from "./videoDetails";

const ID = "dQw4w9WgXcQ";
const WATCH = canonicalWatchLink(ID);

describe("video links", () => {
  test.each([
    [ID, ID],
    [`  ${ID} `, ID],
    [`https://youtu.be/${ID}?t=5`, ID],
    [`https://www.youtube.com/watch?v=${ID}&list=x`, ID],
    [`https://youtube.com/shorts/${ID}`, ID],
    [`https://m.youtube.com/embed/${ID}/`, ID],
    [`https://music.youtube.com/live/${ID}?feature=share`, ID],
    [`https://www.youtube-nocookie.com/embed/${ID}`, ID],
    [`https://www.youtube.com/v/${ID}`, ID],
    [`https://www.youtube.com/shorts/${ID}x`, null],
    [`https://evil.example/watch?v=${ID}`, null],
    [`javascript://youtube.com/watch?v=${ID}`, null],
    ["not a link", null],
  ])("%s → %s", (text, id) => {
    expect(extractVideoId(text)).toBe(id);
  });

  test.each([
    [`https://youtu.be/${ID}`, WATCH],
    [`https://youtube.com/shorts/${ID}`, WATCH],
    [`https://www.youtube.com/watch?v=${ID}&t=3`, WATCH],
    [ID, ID],
    ["something else", "something else"],
  ])("the load input turns %s into %s", (typed, shown) => {
    expect(normaliseVideoInput(typed)).toBe(shown);
  });

  test("a 2,049-character text is taken as typed", () => {
    const long = `https://youtu.be/${ID}?` + "a".repeat(2_049 - 29);
    expect(long).toHaveLength(2_049);
    expect(normaliseVideoInput(long)).toBe(long);
  });

  test("the canonical link is the watch page with v", () => {
    expect(WATCH).toBe(`https://www.youtube.com/watch?v=${ID}`);
  });
});

describe("keeping in step", () => {
  const playing: WatchState = { videoId: ID, playing: true, positionMs: 10_000, updatedAt: 1_000 };
  const paused: WatchState = { ...playing, playing: false };
  const report = (fields: Partial<PlayerReport>): PlayerReport => ({ ...EMPTY_REPORT, heard: true, reportedAt: 50_000, ...fields });

  test.each([
    ["playing, 3 s after it was set", playing, 4_000, 0, 13_000],
    ["playing, with the server 1 s ahead", playing, 4_000, 1_000, 14_000],
    ["playing, set in our future", playing, 0, 0, 10_000],
    ["paused", paused, 99_000, 0, 10_000],
  ])("expected position: %s", (_name, state, localNow, offset, expected) => {
    expect(expectedPosition(state, localNow, offset)).toBe(expected);
  });

  test.each<[string, WatchState, Partial<PlayerReport>, number | null, boolean, { seekToMs: number | null; play: boolean; pause: boolean }]>([
    ["1,400 ms of drift while playing: no seek", playing, { state: "playing", positionMs: 8_600 }, null, false, { seekToMs: null, play: false, pause: false }],
    ["1,600 ms of drift while playing: seek", playing, { state: "playing", positionMs: 8_400 }, null, false, { seekToMs: 10_000, play: false, pause: false }],
    ["a second seek within 2.5 s is skipped", playing, { state: "playing", positionMs: 8_400 }, 48_000, false, { seekToMs: null, play: false, pause: false }],
    ["unless the shared state changed", playing, { state: "playing", positionMs: 8_400 }, 48_000, true, { seekToMs: 10_000, play: false, pause: false }],
    ["a paused player is started", playing, { state: "paused", positionMs: 10_000 }, null, false, { seekToMs: null, play: true, pause: false }],
    ["a buffering player is left to play", playing, { state: "buffering", positionMs: 10_000 }, null, false, { seekToMs: null, play: false, pause: false }],
    ["paused, 300 ms off: left alone", paused, { state: "paused", positionMs: 10_300 }, null, false, { seekToMs: null, play: false, pause: false }],
    ["paused, 500 ms off: sought back", paused, { state: "paused", positionMs: 10_500 }, null, false, { seekToMs: 10_000, play: false, pause: false }],
    ["paused while the player plays: pause", paused, { state: "playing", positionMs: 10_000 }, null, false, { seekToMs: null, play: false, pause: true }],
    ["a seek on a cued player also pauses it", paused, { state: "cued", positionMs: 0 }, null, false, { seekToMs: 10_000, play: false, pause: true }],
    ["nothing before the player was heard from", playing, { heard: false, positionMs: 0 }, null, true, { seekToMs: null, play: false, pause: false }],
  ])("%s", (_name, state, fields, lastSeekAt, forced, expected) => {
    expect(reconcile({ state, expectedMs: 10_000, report: report(fields), monotonicNow: 50_000, lastSeekAt, forced })).toEqual(expected);
  });

  test("a playing player's estimate runs on from its report", () => {
    const input = { state: playing, expectedMs: 12_000, lastSeekAt: null, forced: false };
    // Reported 8.4 s at 50 s; at 52 s it is at 10.4 s, 1.6 s behind.
    expect(reconcile({ ...input, report: report({ state: "playing", positionMs: 8_400 }), monotonicNow: 52_000 }).seekToMs).toBe(12_000);
  });

  test.each([
    [-1, "unstarted"],
    [0, "ended"],
    [1, "playing"],
    [2, "paused"],
    [3, "buffering"],
    [5, "cued"],
    [4, "unknown"],
    ["1", "unknown"],
  ])("player state %j is %s", (value, name) => {
    expect(playerStateName(value)).toBe(name);
  });

  test.each([
    [0, "0:00"],
    [65_400, "1:05"],
    [3_599_999, "59:59"],
    [3_600_000, "1:00:00"],
    [3_725_000, "1:02:05"],
  ])("%s ms reads %s", (ms, text) => {
    expect(formatTime(ms)).toBe(text);
  });

  test("the seek slider reaches at least 1 second; back stops at 0", () => {
    expect(sliderMaxSeconds(null, 0)).toBe(1);
    expect(sliderMaxSeconds(null, 4_000)).toBe(5);
    expect(sliderMaxSeconds(212_400, 4_000)).toBe(212);
    expect(backTarget(4_000)).toBe(0);
  });

  test.each([
    [null, 100],
    ["40", 40],
    ["0", 0],
    ["101", 100],
    ["loud", 100],
    ["", 100],
  ])("stored volume %j reads %s", (stored, volume) => {
    expect(readVolume({ getItem: () => stored })).toBe(volume);
  });
});

describe("player messages", () => {
  const frame = {};
  const ORIGIN = "https://www.youtube-nocookie.com";
  const from = (data: unknown, origin = ORIGIN, source: unknown = frame) => parsePlayerMessage({ data, origin, source }, ORIGIN, frame);

  test.each([
    ["ready", JSON.stringify({ event: "onReady" }), { kind: "ready" }],
    ["a state change", JSON.stringify({ event: "onStateChange", info: 1 }), { kind: "state", state: 1 }],
    [
      "an info delivery",
      JSON.stringify({ event: "infoDelivery", info: { currentTime: 12.5, playerState: 2, duration: 0, muted: true } }),
      { kind: "info", currentTimeS: 12.5, playerState: 2, durationS: null, muted: true },
    ],
    ["not JSON", "{nope", null],
    ["too long", JSON.stringify({ event: "onReady", pad: "x".repeat(20_000) }), null],
    ["an object, not text", { event: "onReady" }, null],
  ])("%s", (_name, data, expected) => {
    expect(from(data)).toEqual(expected);
  });

  test("another origin or another frame is ignored", () => {
    const data = JSON.stringify({ event: "onReady" });
    expect(from(data, "https://evil.example")).toBeNull();
    expect(from(data, ORIGIN, {})).toBeNull();
  });

  test("commands are the widget channel's; the volume is rounded and defaults to 100", () => {
    expect(JSON.parse(playerCommand("seekTo", [12, true]))).toEqual({ event: "command", func: "seekTo", args: [12, true], id: 1, channel: "widget" });
    expect([volumeArgs(33.6), volumeArgs("x")]).toEqual([[34], [100]]);
  });
});

describe("video details", () => {
  test("texts are cleaned of control and direction marks and cut", () => {
    expect(cleanText("  Good\u202e\u0007  song\n\n", 200)).toBe("Good song");
    expect(cleanText("x".repeat(300), 200)).toHaveLength(200);
  });

  test.each([
    ["https://www.youtube.com/@someone", "https://www.youtube.com/@someone"],
    ["https://youtube.com/channel/UC1", "https://youtube.com/channel/UC1"],
    ["http://www.youtube.com/@someone", null],
    ["https://m.youtube.com/@someone", null],
    ["https://www.youtube.com:8443/@someone", null],
    ["https://a:b@www.youtube.com/@someone", null],
    ["https://www.youtube.com/" + "x".repeat(280), null],
  ])("channel address %s → %s", (address, kept) => {
    expect(channelAddress(address)).toBe(kept);
  });

  test("the line joins title and author, either alone", () => {
    expect(detailsLine(toVideoDetails({ title: "Song", author_name: "Band" }))).toBe("Song · Band");
    expect(detailsLine(toVideoDetails({ author_name: "Band" }))).toBe("Band");
  });
});
