// One voice call: token, processed microphone, room, remote voices, speaking, mute and deafen in
// step with the server's moderation, and the reports to the server. Everything it needs from
// outside comes in as `VoiceCallDeps`, so a test can run it against a stand-in room.
import type { JournalLevel } from "../../core/journal";
import { MIC_HINT_TEXTS, MicHealthAdvisor } from "../mic/micHealthAdvisor";
import type { MicPipeline, MicPipelineOptions } from "../mic/micPipeline";
import { subscribeMicPipelineStatus } from "../mic/micPipelineStatus";
import type { MicSettings } from "../mic/micSettings";
import type { MicSettingsPatch } from "../mic/micSettingsStore";
import { sampleOf, statsRecord, type StatsSample } from "./callStats";
import type { CallAudio, RemoteChain } from "./remoteAudio";
import type { ConnectionQuality, PublishedTrack, RemoteTrackInfo, RoomEvents, RoomFactory, VoiceRoomPort } from "./roomPort";
import { MUTED_BY_MODERATOR_TEXT, MUTED_TEXT, MutedReminder, SPEAKING_TICK_MS, SpeakingDetector, remoteLevel } from "./speaking";
import type { VoiceApi } from "./voiceApi";
import type { VoiceControls } from "./voiceStores";

export const VIEW_ONLY_TEXT = "View only: you can see who is connected, but not join.";
export const GONE_TEXT = "That voice channel is no longer available to you.";
const REPORT_EVERY_MS = 60_000;
const STATS_EVERY_MS = 10_000;
const HINT_MS = 9_000;
const SCREEN_SUFFIX = "#screen";

export const isScreenPublisher = (identity: string) => identity.endsWith(SCREEN_SUFFIX);

/**
 * What places the call: the room, the microphone and the remote voices. The call client library
 * in a web view with WebRTC; the desktop host's own engine in one without.
 */
export interface CallEngine {
  createRoom: RoomFactory;
  openPipeline(deviceId: string | null, options: MicPipelineOptions): Promise<MicPipeline>;
  createAudio(): CallAudio;
  /** Whether cameras and screen shares go through this engine. */
  video: boolean;
}

export interface VoiceCallDeps {
  api: VoiceApi;
  /** Loaded on the first join; only the engine this window uses is ever fetched. */
  engine(): Promise<CallEngine>;
  playSound(cue: string): void;
  showToast(text: string, ms?: number): void;
  journal(level: JournalLevel, event: string, data?: Record<string, unknown>): void;
  now(): number;
  isSecureOrLocal(url: string): boolean;
  clientId(): string;
  prefs: {
    micEnabled(): boolean;
    deafened(): boolean;
    setMicEnabled(on: boolean): void;
    setDeafened(on: boolean): void;
    micDeviceId(): string | null;
  };
  settings: {
    get(): MicSettings;
    update(patch: MicSettingsPatch, persist: "debounced" | "immediate"): void;
    subscribe(listener: (settings: MicSettings) => void): () => void;
  };
  volumes: { of(identity: string): number; subscribe(listener: () => void): () => void };
  shareMuted: { of(identity: string): boolean; subscribe(listener: () => void): () => void };
  room: {
    set(room: VoiceRoomPort | null): void;
    setSpeakers(ids: ReadonlySet<string>): void;
    setRemoteCamera(identity: string, stream: MediaStream | null): void;
    setRemoteScreenShare(identity: string, stream: MediaStream | null): void;
    focusedShare(): string | null;
    subscribeFocus(listener: () => void): () => void;
  };
  setControls(controls: VoiceControls | null): void;
  /** Reports the push-to-talk key going down and up while the call runs. */
  pushToTalk?: { watch(set: (pressed: boolean) => void): () => void };
}

export interface CallTarget {
  channelId: string;
  displayName: string;
  serverUrl: string;
  onParticipantsChange(channelId: string, identities: string[]): void;
  onDisconnect(): void;
}

export type CallPhase = "idle" | "joining" | "connected";

export interface CallView {
  phase: CallPhase;
  insecureSignalling: boolean;
  quality: ConnectionQuality | null;
  /** Why the last join failed, until the next one starts. */
  failure: string | null;
}

/** The reason a failed join shows: what the user can act on, never an internal detail. */
export function joinFailureText(stage: "token" | "connect" | "microphone", status?: number): string {
  if (stage === "token") return `The server did not let you join (HTTP ${status}). Try again in a moment.`;
  if (stage === "microphone") return "Your microphone could not be opened. Check that one is connected and that Lumetta may use it.";
  return "The voice server could not be reached. Check your connection and try again.";
}

export class VoiceCall {
  private phase: CallPhase = "idle";
  private failure: string | null = null;
  // Each join and each reset takes a new number, so a join overtaken by a reset stops.
  private attempt = 0;
  private target: CallTarget | null = null;
  private engine: CallEngine | null = null;
  private room: VoiceRoomPort | null = null;
  private pipeline: MicPipeline | null = null;
  private micTrack: PublishedTrack | null = null;
  private audio: CallAudio | null = null;
  private chains = new Map<string, RemoteChain>();
  private cameraTracks = new Map<string, RemoteTrackInfo>();
  private insecure = false;
  private serverMuted = false;
  private serverDeafened = false;
  private micOn = false;
  private deafened = false;
  private denoiseAvailable = false;
  private denoiseOn = false;
  private quality: ConnectionQuality | null = null;
  private timers: ReturnType<typeof setInterval>[] = [];
  private unsubscribers: (() => void)[] = [];
  private speaking = new SpeakingDetector();
  private reminder = new MutedReminder();
  readonly advisor = new MicHealthAdvisor();
  private viewListeners = new Set<() => void>();
  private lastSample: StatsSample | null = null;
  private sampling = false;
  private statsFailed = false;
  private connectedAt = 0;
  private pushToTalkPressed = false;
  private extras: { toggleScreenShare(): void; toggleCamera(): void; stopAll(): Promise<void>; sharing: boolean; cameraOn: boolean } | null = null;

  constructor(private readonly deps: VoiceCallDeps) {}

  view(): CallView {
    return { phase: this.phase, insecureSignalling: this.insecure, quality: this.quality, failure: this.failure };
  }

  subscribe(listener: () => void): () => void {
    this.viewListeners.add(listener);
    return () => this.viewListeners.delete(listener);
  }

  currentPipeline(): MicPipeline | null {
    return this.pipeline;
  }

  currentRoom(): VoiceRoomPort | null {
    return this.room;
  }

  identity(): string | null {
    return this.target?.displayName ?? null;
  }

  /** Camera and screen sharing plug in here; without them both toggles do nothing. */
  attachMedia(extras: VoiceCall["extras"]): void {
    this.extras = extras;
    this.publishControls();
  }

  private changed(): void {
    for (const listener of [...this.viewListeners]) listener();
    this.publishControls();
  }

  // A chain that switched its noise canceller off (errors 1 and 5) turns the call's denoise off.
  private readonly onChainEvent: MicPipelineOptions["onEvent"] = (event) => {
    if (event.kind === 1 && "code" in event && (event.code === 1 || event.code === 5) && !this.pipeline?.getSettings().noiseCancellation) {
      this.denoiseOn = false;
      this.changed();
    }
  };

  async join(target: CallTarget): Promise<void> {
    if (this.phase !== "idle") return;
    const { deps } = this;
    const started = deps.now();
    const ms = () => deps.now() - started;
    const attempt = ++this.attempt;
    const stale = () => attempt !== this.attempt;
    this.phase = "joining";
    this.failure = null;
    this.target = target;
    this.changed();
    let stage: "token" | "microphone" | "connect" = "token";
    deps.journal("info", "voice.join_start", { channel: target.channelId });
    try {
      const token = await deps.api.getToken(target.serverUrl, target.channelId, target.displayName);
      if (stale()) return;
      if (!token.ok) {
        console.log(`Voice token fetch failed: ${token.status}`);
        deps.journal("warn", "voice.token_failed", { status: token.status });
        this.phase = "idle";
        this.target = null;
        this.failure = joinFailureText("token", token.status);
        this.changed();
        if (token.status === 404 || (token.status === 403 && token.code === "view_only")) {
          deps.showToast(token.code === "view_only" ? VIEW_ONLY_TEXT : GONE_TEXT);
          target.onDisconnect();
        }
        return;
      }
      const answer = token.answer;
      this.insecure = !deps.isSecureOrLocal(answer.livekitUrl);
      this.serverMuted = answer.serverMuted === true;
      this.serverDeafened = answer.serverDeafened === true;

      stage = "connect";
      const engine = await deps.engine();
      if (stale()) return;
      this.engine = engine;
      stage = "microphone";
      this.audio ??= engine.createAudio();
      const pipeline = await engine.openPipeline(deps.prefs.micDeviceId(), {
        settings: deps.settings.get(),
        referenceStream: this.audio.referenceStream,
        onEvent: this.onChainEvent,
      });
      if (stale()) {
        pipeline.cleanup();
        return;
      }
      this.pipeline = pipeline;
      this.denoiseAvailable = this.pipeline.denoiseApplied();
      this.denoiseOn = this.denoiseAvailable && this.pipeline.getSettings().noiseCancellation;
      deps.journal("info", "voice.audio_ready", { denoise: this.denoiseAvailable, ms: ms() });

      // Known before the room connects, so the voices already there start at the right gain.
      this.deafened = this.serverDeafened || deps.prefs.deafened();
      // A deafened call never sends: the microphone starts off as well.
      this.micOn = !this.deafened && !this.serverMuted && deps.prefs.micEnabled();

      stage = "connect";
      const room = engine.createRoom(this.roomEvents(attempt));
      this.room = room;
      room.setDeafened?.(this.deafened);
      await room.connect(answer.livekitUrl, answer.token);
      if (stale()) {
        void room.disconnect().catch(() => undefined);
        return;
      }
      deps.journal("info", "voice.connected", { ms: ms() });
      const micTrack = await room.publishMicrophone(pipeline.track);
      if (stale()) {
        void room.disconnect().catch(() => undefined);
        return;
      }
      this.micTrack = micTrack;
      if (this.deafened || !this.micOn) await this.micTrack.mute();
      this.pipeline.setDeviceMuted(!this.micOn);

      deps.room.set(room);
      this.phase = "connected";
      this.advisor.reset();
      this.watch();
      deps.playSound("selfJoin");
      this.report(true);
      this.postSelfStatus();
      this.changed();
    } catch (error) {
      if (stale()) return;
      console.log(`Failed to join ${target.channelId}:`, error);
      deps.journal("error", "voice.join_failed", { ...errorDetails(error), ms: ms() });
      // A room that got as far as connecting is left, so that nothing of it outlives the join.
      const room = this.room;
      this.reset();
      void room?.disconnect().catch(() => undefined);
      this.failure = joinFailureText(stage);
      this.changed();
    }
  }

  /**
   * The room's events for one join; once that join is over (reset), they change nothing. Its
   * journal records still go through: the room's own end is recorded after the reset.
   */
  private roomEvents(attempt: number): RoomEvents {
    const handlers: Record<string, (...args: never[]) => void> = this.roomHandlers();
    const guarded: Record<string, (...args: never[]) => void> = {};
    for (const [name, handler] of Object.entries(handlers)) {
      guarded[name] = name === "journal" ? handler : (...args) => void (attempt === this.attempt && handler(...args));
    }
    return guarded as unknown as RoomEvents;
  }

  private roomHandlers() {
    return {
      participantConnected: () => {
        this.report(true);
        this.deps.playSound("participantJoin");
      },
      participantDisconnected: (identity: string) => {
        for (const [id, chain] of this.chains) {
          if (chain.identity === identity) {
            chain.drop();
            this.chains.delete(id);
          }
        }
        this.report(true);
        this.deps.playSound("participantLeave");
      },
      trackSubscribed: (track: RemoteTrackInfo) => this.onTrackSubscribed(track),
      trackUnsubscribed: (track: RemoteTrackInfo) => this.onTrackUnsubscribed(track),
      trackPublished: (source: string) => {
        if (source === "screen_share") this.deps.playSound("screenShareStart");
      },
      trackUnpublished: (source: string) => {
        if (source === "screen_share") this.deps.playSound("screenShareStop");
      },
      localMicrophoneMuted: (muted: boolean) => {
        if (this.phase !== "connected") return;
        this.micOn = !muted;
        this.pipeline?.setDeviceMuted(muted);
        this.postSelfStatus();
        this.changed();
      },
      disconnected: (reason: string) => {
        console.log("[VoiceRoom] disconnected, reason:", reason);
        void this.extras?.stopAll();
        this.reset();
        this.deps.playSound("selfLeave");
      },
      journal: (level: JournalLevel, event: string, data?: Record<string, unknown>) => this.deps.journal(level, event, data),
      error: (message: string) => {
        console.warn("[VoiceRoom]", message);
        this.deps.showToast(message);
      },
      qualityChanged: (quality: ConnectionQuality) => {
        this.quality = quality;
        this.changed();
      },
      reconnected: () => {
        this.lastSample = null;
      },
    };
  }

  private onTrackSubscribed(track: RemoteTrackInfo): void {
    const me = this.target?.displayName;
    if (track.kind === "video") {
      if (!track.mediaStreamTrack) return;
      const stream = new MediaStream([track.mediaStreamTrack]);
      if (track.source === "screen_share") this.deps.room.setRemoteScreenShare(track.identity, stream);
      else {
        this.cameraTracks.set(track.identity, track);
        this.deps.room.setRemoteCamera(track.identity, stream);
      }
      return;
    }
    if (me && track.identity === me + SCREEN_SUFFIX) return;
    this.chains.get(track.sid)?.drop();
    const screenAudio = track.source === "screen_share_audio" || isScreenPublisher(track.identity);
    const chain = this.audio!.addChain(track, screenAudio);
    this.chains.set(track.sid, chain);
    chain.setGain(this.gainOf(chain));
  }

  private onTrackUnsubscribed(track: RemoteTrackInfo): void {
    if (track.kind === "video") {
      if (track.source === "screen_share") this.deps.room.setRemoteScreenShare(track.identity, null);
      else {
        this.cameraTracks.delete(track.identity);
        this.deps.room.setRemoteCamera(track.identity, null);
      }
      track.detach();
      return;
    }
    this.chains.get(track.sid)?.drop();
    this.chains.delete(track.sid);
  }

  private gainOf(chain: RemoteChain): number {
    if (this.deafened) return 0;
    if (!chain.screenAudio) return this.deps.volumes.of(chain.identity);
    const sharer = chain.identity.endsWith(SCREEN_SUFFIX) ? chain.identity.slice(0, -SCREEN_SUFFIX.length) : chain.identity;
    const focused = this.deps.room.focusedShare();
    if (focused !== chain.identity && focused !== sharer) return 0;
    return this.deps.shareMuted.of(sharer) ? 0 : 1;
  }

  private applyGains(): void {
    for (const chain of this.chains.values()) chain.setGain(this.gainOf(chain));
  }

  private watch(): void {
    const { deps } = this;
    this.unsubscribers.push(
      deps.volumes.subscribe(() => this.applyGains()),
      deps.shareMuted.subscribe(() => this.applyGains()),
      deps.room.subscribeFocus(() => this.applyGains()),
      deps.settings.subscribe((settings) => {
        const noiseCancellation = this.denoiseAvailable && settings.noiseCancellation;
        this.pipeline?.setSettings({ ...settings, noiseCancellation });
        if (this.denoiseOn !== noiseCancellation) {
          this.denoiseOn = noiseCancellation;
          this.changed();
        }
      }),
      subscribeMicPipelineStatus((status) => {
        if (this.phase !== "connected") return;
        if (status.workletError && this.denoiseAvailable && status.active) {
          this.denoiseAvailable = false;
          this.denoiseOn = false;
          this.changed();
        }
        const chain = status.status;
        if (!chain) return;
        if (!this.micOn) {
          this.advisor.pause();
          return;
        }
        const hint = this.advisor.push({
          t: deps.now(),
          levelDb: chain.levelDb,
          levelAvgDb: chain.levelAvgDb,
          outputLevelAvgDb: chain.outputLevelAvgDb,
          sending: chain.sending,
          noiseCancellerActive: chain.noiseCancellerActive,
        });
        if (hint) {
          deps.journal("info", "voice.mic_hint", { kind: hint });
          deps.showToast(MIC_HINT_TEXTS[hint], HINT_MS);
        }
      }),
    );
    if (deps.pushToTalk) {
      this.unsubscribers.push(
        deps.pushToTalk.watch((pressed) => {
          this.pushToTalkPressed = pressed;
          this.pipeline?.setPushToTalk(pressed);
        }),
      );
    }
    this.connectedAt = deps.now();
    this.timers.push(
      setInterval(() => this.tick(), SPEAKING_TICK_MS),
      setInterval(() => this.report(false), REPORT_EVERY_MS),
      setInterval(() => void this.sampleStats(), STATS_EVERY_MS),
    );
  }

  private async sampleStats(): Promise<void> {
    const room = this.room;
    if (!room || this.sampling) return;
    this.sampling = true;
    try {
      const reports = await room.peerStats();
      if (room !== this.room) return;
      const sample = sampleOf(reports, this.deps.now());
      const previous = this.lastSample;
      this.lastSample = sample;
      if (!previous) return;
      const memory = (globalThis.performance as { memory?: { usedJSHeapSize?: number } } | undefined)?.memory;
      const heapMb = memory?.usedJSHeapSize ? Math.round(memory.usedJSHeapSize / 1048576) : null;
      const callS = Math.round((sample.at - this.connectedAt) / 1000);
      this.deps.journal("info", "voice.stats", statsRecord(previous, sample, this.remotePeople().length + 1, callS, heapMb));
    } catch (error) {
      if (!this.statsFailed) this.deps.journal("warn", "voice.stats_failed", errorDetails(error));
      this.statsFailed = true;
    } finally {
      this.sampling = false;
    }
  }

  private tick(): void {
    if (this.phase !== "connected" || !this.target) return;
    const now = this.deps.now();
    const micLevel = this.micOn ? (this.pipeline?.getMicLevel() ?? 0) : 0;
    const levels = new Map<string, number>([[this.target.displayName, micLevel]]);
    for (const chain of this.chains.values()) {
      if (chain.screenAudio) continue;
      const level = remoteLevel(chain.level(), this.deps.volumes.of(chain.identity));
      levels.set(chain.identity, Math.max(levels.get(chain.identity) ?? 0, level));
    }
    const speakers = this.speaking.update(levels, now);
    if (speakers) this.deps.room.setSpeakers(speakers);
    if (!this.micOn && this.reminder.tick(this.pipeline?.getMicLevel() ?? 0, now)) {
      this.deps.showToast(this.serverMuted || this.serverDeafened ? MUTED_BY_MODERATOR_TEXT : MUTED_TEXT);
    }
  }

  private remotePeople(): string[] {
    return (this.room?.remoteIdentities() ?? []).filter((identity) => !isScreenPublisher(identity));
  }

  private report(toView: boolean): void {
    const target = this.target;
    if (!target || !this.room) return;
    const participants = [target.displayName, ...this.remotePeople()];
    if (toView) target.onParticipantsChange(target.channelId, participants);
    this.deps.api.postVoiceState(target.serverUrl, { channelId: target.channelId, participants, clientId: this.deps.clientId() });
  }

  private postSelfStatus(): void {
    const target = this.target;
    if (!target) return;
    this.deps.api.postSelfStatus(target.serverUrl, { channelId: target.channelId, muted: !this.micOn, deafened: this.deafened });
  }

  /** Asks the forwarding unit for the size a remote camera is shown at. */
  requestCameraSize(identity: string, width: number, height: number): void {
    this.cameraTracks.get(identity)?.setVideoSize?.(width, height);
  }

  toggleMic(): void {
    const track = this.micTrack;
    if (!track || this.phase !== "connected") return;
    if ((this.serverMuted || this.serverDeafened) && !this.micOn) return;
    const on = !this.micOn;
    if (on && this.deafened) {
      this.deafened = false;
      this.deps.prefs.setDeafened(false);
      this.applyGains();
      this.room?.setDeafened?.(false);
    }
    this.micOn = on;
    void (on ? track.unmute() : track.mute());
    this.pipeline?.setDeviceMuted(!on);
    this.deps.prefs.setMicEnabled(on);
    this.deps.playSound(on ? "micOn" : "micOff");
    this.postSelfStatus();
    this.changed();
  }

  toggleDeafen(): void {
    if (this.phase !== "connected") return;
    if (this.serverDeafened && this.deafened) return;
    this.deafened = !this.deafened;
    this.applyGains();
    this.room?.setDeafened?.(this.deafened);
    if (this.deafened && this.micOn) {
      this.micOn = false;
      void this.micTrack?.mute();
      this.pipeline?.setDeviceMuted(true);
      this.deps.prefs.setMicEnabled(false);
    }
    this.deps.prefs.setDeafened(this.deafened);
    this.deps.playSound(this.deafened ? "deafenOn" : "deafenOff");
    this.postSelfStatus();
    this.changed();
  }

  setDenoise(on: boolean): void {
    if (!this.pipeline) return;
    const next = on && this.denoiseAvailable;
    this.denoiseOn = next;
    this.pipeline.setDenoise(next);
    this.deps.settings.update({ noiseCancellation: on }, "immediate");
    this.changed();
  }

  /** The server moderated the user while in the call. */
  setServerModeration(muted: boolean, deafened: boolean): void {
    if (this.phase !== "connected") return;
    this.serverMuted = muted;
    this.serverDeafened = deafened;
    if (deafened && !this.deafened) {
      this.deafened = true;
      this.applyGains();
      this.room?.setDeafened?.(true);
    }
    if ((muted || deafened) && this.micOn) {
      this.micOn = false;
      void this.micTrack?.mute();
      this.pipeline?.setDeviceMuted(true);
    }
    this.changed();
  }

  async switchDevice(deviceId: string | null): Promise<void> {
    const old = this.pipeline;
    const engine = this.engine;
    if (!old || !engine || !this.micTrack || this.phase !== "connected") return;
    try {
      const next = await engine.openPipeline(deviceId, {
        settings: old.getSettings(),
        referenceStream: this.audio?.referenceStream ?? null,
        onEvent: this.onChainEvent,
      });
      next.setDeviceMuted(!this.micOn);
      next.setPushToTalk(this.pushToTalkPressed);
      await this.micTrack.replaceTrack(next.track);
      this.pipeline = next;
      old.cleanup();
      next.setDenoise(this.denoiseOn);
    } catch (error) {
      console.warn("[mic] failed to switch input device", error);
    }
  }

  async leave(): Promise<void> {
    const target = this.target;
    if (!target || this.phase === "idle") return;
    this.deps.journal("info", "voice.leave", { by: "user" });
    await this.extras?.stopAll();
    await this.endRoom(target);
    target.onDisconnect();
  }

  /** The call view went away or moved to another channel. */
  async end(): Promise<void> {
    const target = this.target;
    if (!target || this.phase === "idle") return;
    if (this.phase === "joining") {
      this.reset();
      target.onParticipantsChange(target.channelId, []);
      return;
    }
    await this.endRoom(target);
  }

  private async endRoom(target: CallTarget): Promise<void> {
    const remaining = this.remotePeople();
    const room = this.room;
    this.reset();
    try {
      await room?.disconnect();
    } catch {
      // The room is gone either way.
    }
    target.onParticipantsChange(target.channelId, []);
    this.deps.api.postVoiceState(target.serverUrl, { channelId: target.channelId, participants: remaining });
  }

  private reset(): void {
    this.attempt += 1;
    for (const timer of this.timers) clearInterval(timer);
    this.timers = [];
    for (const unsubscribe of this.unsubscribers) unsubscribe();
    this.unsubscribers = [];
    for (const chain of this.chains.values()) chain.drop();
    this.chains.clear();
    this.cameraTracks.clear();
    this.pipeline?.cleanup();
    this.pipeline = null;
    this.audio?.close();
    this.audio = null;
    this.room = null;
    this.engine = null;
    this.micTrack = null;
    this.target = null;
    this.phase = "idle";
    this.insecure = false;
    this.serverMuted = false;
    this.serverDeafened = false;
    this.micOn = false;
    this.deafened = false;
    this.denoiseAvailable = false;
    this.denoiseOn = false;
    this.quality = null;
    this.pushToTalkPressed = false;
    this.lastSample = null;
    this.statsFailed = false;
    this.speaking.clear();
    this.reminder.reset();
    this.deps.room.setSpeakers(new Set());
    this.deps.room.set(null);
    this.changed();
  }

  private publishControls(): void {
    if (this.phase !== "connected") {
      this.deps.setControls(null);
      return;
    }
    // The host's engine carries voice only, even where the web view could capture a camera.
    const video = this.engine?.video === true;
    const hasDisplay = video && typeof navigator !== "undefined" && typeof navigator.mediaDevices?.getDisplayMedia === "function";
    const hasCamera = video && typeof navigator !== "undefined" && typeof navigator.mediaDevices?.getUserMedia === "function";
    this.deps.setControls({
      isMicEnabled: this.micOn,
      isDeafened: this.deafened,
      isScreenSharing: this.extras?.sharing ?? false,
      isCameraOn: this.extras?.cameraOn ?? false,
      micLocked: (this.serverMuted || this.serverDeafened) && !this.micOn,
      deafenLocked: this.serverDeafened && this.deafened,
      canShareScreen: hasDisplay && this.extras !== null,
      canUseCamera: hasCamera && this.extras !== null,
      denoiseOn: this.denoiseOn,
      setDenoise: (on) => this.setDenoise(on),
      toggleMic: () => this.toggleMic(),
      toggleDeafen: () => this.toggleDeafen(),
      toggleScreenShare: () => this.extras?.toggleScreenShare(),
      toggleCamera: () => this.extras?.toggleCamera(),
      leave: () => void this.leave(),
    });
  }

  state() {
    return {
      micOn: this.micOn,
      deafened: this.deafened,
      serverMuted: this.serverMuted,
      serverDeafened: this.serverDeafened,
      denoiseOn: this.denoiseOn,
      denoiseAvailable: this.denoiseAvailable,
      chains: [...this.chains.values()],
    };
  }
}

export function errorDetails(error: unknown): Record<string, unknown> {
  if (error instanceof Error) return { name: error.name, message: error.message };
  return { message: String(error) };
}
