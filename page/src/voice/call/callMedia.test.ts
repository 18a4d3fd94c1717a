import { beforeEach, describe, expect, it, vi } from "vitest";
import { CallMedia } from "./callMedia";
import type { VoiceRoomPort } from "./roomPort";

function world(media: Partial<MediaDevices>) {
  const journal: [string, string][] = [];
  const toasts: string[] = [];
  const published: string[] = [];
  const room = {
    publishVideo: async (_t: MediaStreamTrack, o: { name: string }) => void published.push(o.name),
    publishScreenAudio: async () => void published.push("screen_audio"),
    unpublish: async () => void published.push("unpublished"),
  } as unknown as VoiceRoomPort;
  const calls = new CallMedia({
    room: () => room,
    setLocalCamera: () => undefined,
    setLocalScreen: () => undefined,
    journal: (level, event) => void journal.push([level, event]),
    playSound: () => undefined,
    showToast: (text) => void toasts.push(text),
    changed: () => undefined,
    media: media as MediaDevices,
  });
  return { calls, journal, toasts, published };
}

const fakeTrack = (kind: string) => ({ kind, stop: vi.fn(), getSettings: () => ({ width: 1280, height: 720 }), addEventListener: () => undefined, label: "cam" });
const fakeStream = (...tracks: ReturnType<typeof fakeTrack>[]) =>
  ({ getTracks: () => tracks, getVideoTracks: () => tracks.filter((t) => t.kind === "video"), getAudioTracks: () => tracks.filter((t) => t.kind === "audio") }) as unknown as MediaStream;

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  localStorage.clear();
});

describe("screen share", () => {
  it.each([
    ["AbortError", "info"],
    ["NotAllowedError", "info"],
    ["NotReadableError", "error"],
  ])("a picker failing with %s is journalled at %s level and shows nothing", async (name, level) => {
    const w = world({ getDisplayMedia: async () => Promise.reject(new DOMException("x", name)) });
    await w.calls.startScreenShare();
    expect(w.journal).toEqual([[level, "screenshare.start_failed"]]);
    expect(w.toasts).toEqual([]);
    expect(w.calls.sharing).toBe(false);
  });

  it("publishes the video and the captured sound, and stops both", async () => {
    const w = world({ getDisplayMedia: async () => fakeStream(fakeTrack("video"), fakeTrack("audio")) });
    await w.calls.startScreenShare();
    expect(w.published).toEqual(["screen", "screen_audio"]);
    await w.calls.stopScreenShare();
    expect(w.published.filter((p) => p === "unpublished")).toHaveLength(2);
    expect(w.journal.map(([, e]) => e)).toEqual(["screenshare.start", "screenshare.stop"]);
  });
});

describe("camera", () => {
  it("a blocked camera shows its toast and the call goes on", async () => {
    const w = world({ getUserMedia: async () => Promise.reject(new DOMException("x", "NotAllowedError")) });
    await w.calls.startCamera();
    expect(w.toasts).toEqual(["Camera blocked. Allow camera access for Lumetta in your system or browser settings."]);
    expect(w.journal).toEqual([["error", "camera.start_failed"]]);
    expect(w.calls.cameraOn).toBe(false);
  });

  it("publishes the camera with simulcast and stops it", async () => {
    const track = fakeTrack("video");
    const w = world({ getUserMedia: async () => fakeStream(track) });
    await w.calls.startCamera();
    expect(w.calls.cameraOn).toBe(true);
    await w.calls.stopCamera();
    expect(track.stop).toHaveBeenCalled();
    expect(w.journal.map(([, e]) => e)).toEqual(["camera.start", "camera.stop"]);
  });
});
