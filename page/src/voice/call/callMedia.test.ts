import { beforeEach, describe, expect, it, vi } from "vitest";
import { CallMedia } from "./callMedia";
import type { VoiceRoomPort } from "./roomPort";

function world(media: Partial<MediaDevices>, unpublish: () => Promise<void> = async () => undefined) {
  const journal: [string, string][] = [];
  const toasts: string[] = [];
  const published: string[] = [];
  const cameras: (MediaStream | null)[] = [];
  const room = {
    publishVideo: async (_t: MediaStreamTrack, o: { name: string }) => void published.push(o.name),
    publishScreenAudio: async () => void published.push("screen_audio"),
    unpublish: async () => {
      published.push("unpublished");
      await unpublish();
    },
  } as unknown as VoiceRoomPort;
  const calls = new CallMedia({
    room: () => room,
    setLocalCamera: (stream) => void cameras.push(stream),
    setLocalScreen: () => undefined,
    journal: (level, event) => void journal.push([level, event]),
    playSound: () => undefined,
    showToast: (text) => void toasts.push(text),
    changed: () => undefined,
    media: media as MediaDevices,
  });
  return { calls, journal, toasts, published, cameras };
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

  it("turning the camera off clears the user's own picture before the room has unpublished it", async () => {
    const track = fakeTrack("video");
    const w = world({ getUserMedia: async () => fakeStream(track) }, () => new Promise(() => undefined));
    await w.calls.startCamera();
    void w.calls.stopCamera();
    await Promise.resolve();
    expect(w.cameras.at(-1)).toBeNull();
    expect(track.stop).toHaveBeenCalled();
    expect(w.calls.cameraOn).toBe(false);
  });
});
