// A voice channel's view: who is connected as a grid of tiles (shares first), and the call's
// control bar while the user is in this channel.
import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { isShareAudioMuted, setShareAudioMuted, subscribeShareAudioMutes } from "../call/shareAudioMutes";
import { isDesktopHost, setWindowFullscreen } from "../../core/hostBridge";
import { useAppStore, type Member } from "../../core/store/appStore";
import { canJoinVoice, sameId } from "../../core/channelRules";
import { useCallView, voiceCall } from "../call/callSession";
import { NO_CALLS_TEXT, useCallsSupported } from "../../core/callSupport";
import { useVoiceControls, useVoiceRoomState } from "../call/voiceStores";
import { CallButton } from "../../core/widgets/CallButton";
import { smallButton } from "./MicPicker";
import { ShareStill } from "./ShareStill";
import { cameraRequestSize, tileGrid } from "./tileGrid";
import { VoiceTuningPanel } from "./VoiceTuningPanel";

export const VIEW_ONLY_HEADER = "View only: you can see who is connected, but you can't join.";
const NOBODY_VIEW_ONLY = "No one is connected right now";
const NOBODY = "No one is here yet";
export const JOIN_LABEL = "Join Voice";
const NO_MEMBERS: Member[] = [];
const NO_PARTICIPANTS: string[] = [];

export interface VoiceChannelViewProps {
  serverUrl: string;
  channelId: string;
  channelName: string;
}

const nameOf = (member: Member) => member.nickname || member.username;
const SHARE_SOUND_NOTE = "Its sound plays only while you have the share open. Only affects your device.";

type Enlarged = { kind: "share" | "camera"; identity: string };

function useShareMuted(identity: string | null): boolean {
  return useSyncExternalStore(subscribeShareAudioMutes, () => (identity ? isShareAudioMuted(identity) : false));
}

function ShareSoundMenu(props: { identity: string; x: number; y: number; onClose: () => void }) {
  const muted = useShareMuted(props.identity);
  useEffect(() => {
    const close = () => props.onClose();
    const timer = setTimeout(() => document.addEventListener("click", close), 0);
    const onKey = (e: KeyboardEvent) => e.key === "Escape" && close();
    document.addEventListener("keydown", onKey);
    return () => {
      clearTimeout(timer);
      document.removeEventListener("click", close);
      document.removeEventListener("keydown", onKey);
    };
  }, [props]);
  return createPortal(
    <div role="menu" style={{ position: "fixed", left: props.x, top: props.y, zIndex: 60, background: "var(--color3, #1e1e1e)", borderRadius: 6, padding: 6, width: 230, fontSize: 12 }}>
      <button type="button" role="menuitem" style={{ ...smallButton, width: "100%" }} onClick={() => setShareAudioMuted(props.identity, !muted)}>
        {muted ? "Unmute share audio" : "Mute share audio"}
      </button>
      <div style={{ padding: 4, color: "var(--color10, #999)" }}>{SHARE_SOUND_NOTE}</div>
    </div>,
    document.body,
  );
}

function EnlargedView(props: {
  caption: string;
  stream: MediaStream | null;
  mirrored: boolean;
  shareSound: string | null;
  fullscreenAllowed: boolean;
  onClose: () => void;
  strip: ReactNode;
}) {
  const video = useRef<HTMLVideoElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const [fullscreen, setFullscreen] = useState(false);
  const muted = useShareMuted(props.shareSound);
  useLayoutEffect(() => {
    if (video.current) video.current.srcObject = props.stream;
  }, [props.stream]);
  useEffect(() => {
    const follow = () => {
      const on = document.fullscreenElement !== null;
      setFullscreen(on);
      if (isDesktopHost) void setWindowFullscreen(on).catch(() => undefined);
    };
    document.addEventListener("fullscreenchange", follow);
    return () => document.removeEventListener("fullscreenchange", follow);
  }, []);
  return (
    <div data-testid="enlarged-view" style={{ flex: 1, minWidth: 0, display: "flex", flexDirection: "column" }}>
      <div ref={box} style={{ flex: 1, minHeight: 0, position: "relative", background: "#000" }}>
        <video ref={video} autoPlay playsInline muted style={{ width: "100%", height: "100%", objectFit: "contain", transform: props.mirrored ? "scaleX(-1)" : undefined }} />
        <div style={{ position: "absolute", left: 8, top: 8, fontSize: 13 }}>{props.caption}</div>
        <div style={{ position: "absolute", right: 8, top: 8, display: "flex", gap: 4 }}>
          {props.shareSound && (
            <button type="button" style={smallButton} onClick={() => setShareAudioMuted(props.shareSound!, !muted)}>
              {muted ? "Unmute share audio" : "Mute share audio"}
            </button>
          )}
          {props.fullscreenAllowed && (
            <button
              type="button"
              style={smallButton}
              onClick={() => void (fullscreen ? document.exitFullscreen() : box.current?.requestFullscreen())?.catch(() => undefined)}
            >
              {fullscreen ? "Exit fullscreen" : "Fullscreen"}
            </button>
          )}
          <button type="button" style={smallButton} aria-label="Close" onClick={props.onClose}>
            ✕
          </button>
        </div>
      </div>
      <div data-testid="tile-strip" style={{ display: "flex", overflowX: "auto", padding: 4 }}>
        {props.strip}
      </div>
    </div>
  );
}

interface TileProps {
  label: string;
  speaking: boolean;
  mark: "muted" | "deafened" | null;
  moderated: boolean;
  stream: MediaStream | null;
  mirrored: boolean;
  width: number;
  height: number;
  picture?: string;
  title?: string;
  onClick?: () => void;
  onContextMenu?: (event: React.MouseEvent) => void;
  still?: boolean;
}

function Tile(props: TileProps) {
  const video = useRef<HTMLVideoElement>(null);
  useLayoutEffect(() => {
    if (video.current) video.current.srcObject = props.stream;
  }, [props.stream]);
  return (
    <div
      data-testid="voice-tile"
      data-speaking={props.speaking ? "true" : "false"}
      title={props.title ?? props.label}
      onClick={props.onClick}
      onContextMenu={props.onContextMenu}
      style={{
        width: props.width,
        height: props.height,
        margin: 4,
        position: "relative",
        borderRadius: 8,
        overflow: "hidden",
        background: "var(--color3, #1e1e1e)",
        boxSizing: "border-box",
        border: `2px solid ${props.speaking ? "#22c55e" : "transparent"}`,
        cursor: props.onClick ? "pointer" : undefined,
        flexShrink: 0,
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
      }}
    >
      {props.still ? (
        <ShareStill stream={props.stream} />
      ) : props.stream ? (
        <video ref={video} autoPlay playsInline muted style={{ width: "100%", height: "100%", objectFit: "cover", transform: props.mirrored ? "scaleX(-1)" : undefined }} />
      ) : props.picture ? (
        <img src={props.picture} alt="" style={{ width: 64, height: 64, borderRadius: "50%" }} />
      ) : (
        <div style={{ width: 64, height: 64, borderRadius: "50%", background: "#444", display: "flex", alignItems: "center", justifyContent: "center", fontSize: 28 }}>
          {props.label.charAt(0).toUpperCase()}
        </div>
      )}
      <div style={{ position: "absolute", left: 6, bottom: 4, fontSize: 12, display: "flex", gap: 4 }}>
        <span>{props.label}</span>
        {props.mark && (
          <span data-testid={`tile-${props.mark}`} style={{ color: props.moderated ? "#ef4444" : undefined }}>
            {props.mark === "deafened" ? "🔇" : "🎙̸"}
          </span>
        )}
      </div>
    </div>
  );
}

function useSize<T extends HTMLElement>() {
  const ref = useRef<T>(null);
  const [size, setSize] = useState({ width: 800, height: 500 });
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setSize({ width: element.clientWidth, height: element.clientHeight }));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return [ref, size] as const;
}

export function VoiceChannelView(props: VoiceChannelViewProps) {
  const { serverUrl, channelId } = props;
  const channel = useAppStore((s) => s.cache[serverUrl]?.channels?.find((c) => sameId(c.id, channelId)) ?? null);
  const participants = useAppStore((s) => s.cache[serverUrl]?.voiceParticipants?.[channelId] ?? NO_PARTICIPANTS);
  const muteState = useAppStore((s) => s.cache[serverUrl]?.voiceMuteState);
  const members = useAppStore((s) => s.members[serverUrl] ?? NO_MEMBERS);
  const connection = useAppStore((s) => s.voiceConnection);
  const controls = useVoiceControls((s) => s.controls);
  const speakers = useVoiceRoomState((s) => s.activeSpeakerIds);
  const cameras = useVoiceRoomState((s) => s.remoteCameras);
  const localCamera = useVoiceRoomState((s) => s.localCameraStream);
  const shares = useVoiceRoomState((s) => s.remoteScreenShares);
  const localShare = useVoiceRoomState((s) => s.localScreenStream);
  const [area, size] = useSize<HTMLDivElement>();
  const [tuningOpen, setTuningOpen] = useState(false);
  const [enlarged, setEnlarged] = useState<Enlarged | null>(null);
  // A share focused from elsewhere (the channel list's "Watch") opens enlarged.
  const focused = useVoiceRoomState((s) => s.focusedShareIdentity);
  useEffect(() => {
    if (focused) setEnlarged((old) => (old?.kind === "share" && old.identity === focused ? old : { kind: "share", identity: focused }));
  }, [focused]);
  const [shareMenu, setShareMenu] = useState<{ identity: string; x: number; y: number } | null>(null);

  const viewOnly = channel !== null && !canJoinVoice(channel);
  const inThisCall = connection !== null && connection.serverUrl === serverUrl && sameId(connection.channelId, channelId);
  const callView = useCallView();
  const failed = inThisCall && callView.phase === "idle" ? callView.failure : null;
  const canCall = useCallsSupported();
  const canOfferJoin = !viewOnly && canCall && (!inThisCall || failed !== null);
  const join = () => {
    const store = useAppStore.getState();
    // Choosing the same channel again after a failure starts a fresh attempt.
    if (inThisCall) store.setVoiceConnection(null);
    queueMicrotask(() => useAppStore.getState().setVoiceConnection({ serverUrl, channelId }));
  };
  const byName = new Map(members.map((m) => [nameOf(m), m]));
  const myIdentity = voiceCall().identity();
  const shareTiles = [
    ...(inThisCall && localShare ? [{ identity: "__local__", label: "You (sharing)", stream: localShare }] : []),
    ...[...shares]
      .filter(([identity]) => !(myIdentity && identity === `${myIdentity}#screen`))
      .map(([identity, stream]) => ({ identity, label: identity.replace(/#screen$/, ""), stream })),
  ];
  const people = participants.map((identity) => {
    const member = byName.get(identity) ?? members.find((m) => m.publicKey === identity);
    const mine = inThisCall && identity === myIdentity;
    const mute = muteState?.[identity];
    return {
      identity,
      mine,
      member,
      label: member ? nameOf(member) : identity,
      moderated: member?.serverMuted === true || member?.serverDeafened === true,
      mark: (mute?.deafened || member?.serverDeafened ? "deafened" : mute?.muted || member?.serverMuted ? "muted" : null) as "deafened" | "muted" | null,
      camera: mine ? localCamera : (cameras.get(identity) ?? null),
    };
  });
  const enlargedShare = enlarged?.kind === "share" ? shareTiles.find((t) => t.identity === enlarged.identity) : undefined;
  const enlargedCamera = enlarged?.kind === "camera" ? people.find((p) => p.identity === enlarged.identity && p.camera) : undefined;
  useEffect(() => {
    if (enlarged && !enlargedShare && !enlargedCamera) close();
  });
  const close = () => {
    if (enlarged?.kind === "share") useVoiceRoomState.getState().setFocusedShareIdentity(null);
    setEnlarged(null);
  };
  const open = (next: Enlarged) => {
    if (next.kind === "share") useVoiceRoomState.getState().setFocusedShareIdentity(next.identity === "__local__" ? null : next.identity);
    setEnlarged(next);
  };
  const count = shareTiles.length + participants.length;
  const showing = enlargedShare ?? enlargedCamera;
  const cameraKey = people.filter((p) => p.camera && !p.mine).map((p) => p.identity).join("\n");
  useEffect(() => {
    if (!inThisCall) return;
    const call = voiceCall();
    const ratio = typeof window === "undefined" ? 1 : window.devicePixelRatio || 1;
    for (const identity of cameraKey ? cameraKey.split("\n") : []) {
      const place = enlargedCamera?.identity === identity ? "enlarged" : showing ? "strip" : "grid";
      const [w, h] = cameraRequestSize(place, showing ? 176 : tileGrid(count, size.width, size.height).tileWidth, ratio);
      call.requestCameraSize(identity, w, h);
    }
  }, [cameraKey, inThisCall, enlargedCamera?.identity, showing, count, size.width, size.height]);
  const grid = showing ? { tileWidth: 176, tileHeight: 99 } : tileGrid(count, size.width, size.height);
  const tiles = (
    <>
      {shareTiles.map((share) => (
        <Tile
          key={`share-${share.identity}`}
          label={share.label}
          speaking={false}
          mark={null}
          moderated={false}
          stream={share.stream}
          mirrored={false}
          width={grid.tileWidth}
          height={grid.tileHeight}
          title={share.identity === "__local__" ? "Click to view larger" : "Click to view fullscreen"}
          still
          onClick={() => open({ kind: "share", identity: share.identity })}
          onContextMenu={
            share.identity === "__local__"
              ? undefined
              : (event) => {
                  event.preventDefault();
                  setShareMenu({ identity: share.label, x: event.clientX, y: event.clientY });
                }
          }
        />
      ))}
      {people.map((person) => (
        <Tile
          key={person.identity}
          label={person.label}
          picture={person.member?.avatarUrl}
          speaking={speakers.has(person.identity)}
          mark={person.mark}
          moderated={person.moderated}
          stream={person.camera}
          mirrored={person.mine}
          width={grid.tileWidth}
          height={grid.tileHeight}
          onClick={person.camera ? () => open({ kind: "camera", identity: person.identity }) : undefined}
        />
      ))}
    </>
  );

  return (
    <div data-testid="voice-view" style={{ flex: 1, minHeight: 0, display: "flex", flexDirection: "column" }}>
      <header style={{ padding: "8px 12px" }}>
        <div style={{ fontWeight: 700 }}>{props.channelName || channelId}</div>
        {viewOnly && <div style={{ fontSize: 12, color: "var(--color10, #999)" }}>{VIEW_ONLY_HEADER}</div>}
        {!canCall && <div data-testid="no-webrtc" style={{ fontSize: 12, color: "#f59e0b" }}>{NO_CALLS_TEXT}</div>}
        {failed && (
          <div role="alert" data-testid="join-failure" style={{ fontSize: 12, color: "#ef4444" }}>
            {failed}
          </div>
        )}
        {canOfferJoin && (
          <button type="button" onClick={join} style={{ ...smallButton, marginTop: 6, background: "#15803d", color: "#fff", fontWeight: 600, padding: "6px 14px" }}>
            {failed ? "Try Again" : JOIN_LABEL}
          </button>
        )}
      </header>
      <div style={{ flex: 1, minHeight: 0, display: "flex" }}>
        {showing ? (
          <EnlargedView
            caption={
              enlargedShare
                ? `${enlargedShare.label} is sharing their screen`
                : enlargedCamera!.mine
                  ? "Your camera"
                  : `${enlargedCamera!.label}'s camera`
            }
            stream={enlargedShare ? enlargedShare.stream : enlargedCamera!.camera}
            mirrored={enlargedCamera?.mine === true}
            shareSound={enlargedShare && enlargedShare.identity !== "__local__" ? enlargedShare.label : null}
            fullscreenAllowed={!(enlargedShare?.identity === "__local__")}
            onClose={close}
            strip={tiles}
          />
        ) : (
          <div ref={area} style={{ flex: 1, minHeight: 0, display: "flex", flexWrap: "wrap", alignContent: "center", justifyContent: "center" }}>
            {count === 0 ? <div style={{ color: "var(--color10, #999)" }}>{viewOnly ? NOBODY_VIEW_ONLY : NOBODY}</div> : tiles}
          </div>
        )}
      {tuningOpen && inThisCall && controls && (
        <VoiceTuningPanel denoiseOn={controls.denoiseOn} setDenoise={controls.setDenoise} onClose={() => setTuningOpen(false)} />
      )}
      </div>
      {shareMenu && <ShareSoundMenu {...shareMenu} onClose={() => setShareMenu(null)} />}
      {inThisCall && controls && (
        <div data-testid="call-controls" style={{ display: "flex", gap: 6, justifyContent: "center", padding: 8 }}>
          <CallButton disabled={controls.micLocked} onClick={controls.toggleMic}>
            {controls.isMicEnabled ? "Mute microphone" : "Unmute microphone"}
          </CallButton>
          <CallButton disabled={controls.deafenLocked} onClick={controls.toggleDeafen}>
            {controls.isDeafened ? "Undeafen" : "Deafen"}
          </CallButton>
          {controls.canUseCamera && (
            <CallButton onClick={controls.toggleCamera}>
              {controls.isCameraOn ? "Turn camera off" : "Turn camera on"}
            </CallButton>
          )}
          {controls.canShareScreen && (
            <CallButton onClick={controls.toggleScreenShare}>
              {controls.isScreenSharing ? "Stop sharing screen" : "Share screen"}
            </CallButton>
          )}
          <CallButton onClick={() => setTuningOpen(!tuningOpen)}>
            Voice tuning
          </CallButton>
          <CallButton tone="leave" onClick={controls.leave}>
            Leave call
          </CallButton>
        </div>
      )}
    </div>
  );
}
