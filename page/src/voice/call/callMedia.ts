// Camera and screen share inside a call, through the browser's capture. The native capture path
// exists only under a Windows desktop host, so this Linux host never takes it.
import type { JournalLevel } from "../../core/journal";
import { CAMERA_PRESETS, SCREEN_PRESETS, cameraFailureText, readVideoQuality } from "./mediaPresets";
import type { VoiceRoomPort } from "./roomPort";
import { errorDetails } from "./VoiceCall";

export interface CallMediaDeps {
  room(): VoiceRoomPort | null;
  setLocalCamera(stream: MediaStream | null): void;
  setLocalScreen(stream: MediaStream | null): void;
  journal(level: JournalLevel, event: string, data?: Record<string, unknown>): void;
  playSound(cue: string): void;
  showToast(text: string): void;
  changed(): void;
  media?: MediaDevices;
}

export class CallMedia {
  sharing = false;
  cameraOn = false;
  private cameraTrack: MediaStreamTrack | null = null;
  private screenTracks: MediaStreamTrack[] = [];
  private cameraStarting = false;

  constructor(private readonly deps: CallMediaDeps) {}

  private get media(): MediaDevices | undefined {
    return this.deps.media ?? (typeof navigator !== "undefined" ? navigator.mediaDevices : undefined);
  }

  toggleCamera(): void {
    void (this.cameraOn || this.cameraStarting ? this.stopCamera() : this.startCamera());
  }

  toggleScreenShare(): void {
    void (this.sharing ? this.stopScreenShare() : this.startScreenShare());
  }

  async startCamera(): Promise<void> {
    const room = this.deps.room();
    if (!room || !this.media) return;
    const preset = CAMERA_PRESETS[readVideoQuality().camera];
    this.cameraStarting = true;
    let track: MediaStreamTrack | null = null;
    try {
      const stream = await this.media.getUserMedia({
        video: { width: { ideal: preset.width }, height: { ideal: preset.height }, frameRate: { ideal: preset.fps } },
        audio: false,
      });
      track = stream.getVideoTracks()[0] ?? null;
      if (!track) throw new DOMException("no camera track", "NotFoundError");
      await room.publishVideo(track, { name: "camera", source: "camera", maxBitrate: preset.maxBitrate, maxFramerate: preset.fps, simulcast: true });
      if (!this.cameraStarting) {
        await room.unpublish(track).catch(() => undefined);
        track.stop();
        return;
      }
      this.cameraTrack = track;
      this.cameraOn = true;
      this.deps.setLocalCamera(stream);
      const s = track.getSettings();
      this.deps.journal("info", "camera.start", { w: s.width, h: s.height, fps: s.frameRate, device: track.label });
      track.addEventListener("ended", () => void this.stopCamera());
      this.deps.changed();
    } catch (error) {
      track?.stop();
      console.warn("[camera] start failed:", error);
      this.deps.journal("error", "camera.start_failed", errorDetails(error));
      this.deps.showToast(cameraFailureText(error));
    } finally {
      this.cameraStarting = false;
    }
  }

  async stopCamera(): Promise<void> {
    this.cameraStarting = false;
    const track = this.cameraTrack;
    if (!track) return;
    this.deps.journal("info", "camera.stop");
    this.cameraTrack = null;
    this.cameraOn = false;
    // The camera is off for the user at once; the room's unpublishing may take a negotiation.
    track.stop();
    this.deps.setLocalCamera(null);
    this.deps.changed();
    await this.deps.room()?.unpublish(track).catch(() => undefined);
  }

  async startScreenShare(): Promise<void> {
    const room = this.deps.room();
    if (!room || !this.media?.getDisplayMedia) return;
    const preset = SCREEN_PRESETS[readVideoQuality().screen];
    const video: MediaTrackConstraints = { frameRate: { ideal: preset.fps } };
    if (preset.size) {
      video.width = { ideal: preset.size[0] };
      video.height = { ideal: preset.size[1] };
    }
    let stream: MediaStream | null = null;
    try {
      stream = await this.media.getDisplayMedia({ video, audio: true });
      const track = stream.getVideoTracks()[0];
      if (!track) throw new Error("no screen track");
      await room.publishVideo(track, { name: "screen", source: "screen_share", maxBitrate: preset.maxBitrate, maxFramerate: preset.fps, simulcast: false });
      const sound = stream.getAudioTracks()[0];
      if (sound) await room.publishScreenAudio(sound);
      this.screenTracks = stream.getTracks();
      this.sharing = true;
      this.deps.setLocalScreen(stream);
      const s = track.getSettings() as MediaTrackSettings & { displaySurface?: string };
      this.deps.journal("info", "screenshare.start", { audio: sound !== undefined, w: s.width, h: s.height, fps: s.frameRate, surface: s.displaySurface });
      this.deps.playSound("screenShareStart");
      track.addEventListener("ended", () => void this.stopScreenShare());
      this.deps.changed();
    } catch (error) {
      stream?.getTracks().forEach((t) => t.stop());
      const name = (error as { name?: string } | null)?.name;
      const cancelled = name === "AbortError" || name === "NotAllowedError";
      if (!cancelled) console.warn("[screenshare] start failed:", error);
      this.deps.journal(cancelled ? "info" : "error", "screenshare.start_failed", errorDetails(error));
    }
  }

  async stopScreenShare(): Promise<void> {
    if (!this.sharing) return;
    this.deps.journal("info", "screenshare.stop");
    this.sharing = false;
    const tracks = this.screenTracks;
    this.screenTracks = [];
    this.deps.setLocalScreen(null);
    this.deps.playSound("screenShareStop");
    const room = this.deps.room();
    for (const track of tracks) {
      await room?.unpublish(track).catch(() => undefined);
      track.stop();
    }
    this.deps.changed();
  }

  async stopAll(): Promise<void> {
    await this.stopScreenShare();
    await this.stopCamera();
  }
}
