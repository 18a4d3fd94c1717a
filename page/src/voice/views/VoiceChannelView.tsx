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
import { ErrorLine } from "../../core/widgets/ErrorLine";
import { useCloseOnOutsideActions } from "../../core/widgets/ContextMenu";
import { LayerNode } from "../../core/widgets/layerTree";
import { menuContainer } from "../../core/widgets/layers";
import { ShareStill } from "./ShareStill";
import { cameraRequestSize, tileGrid } from "./tileGrid";
import { VoiceTuningPanel } from "./VoiceTuningPanel";
import { MediaButtons } from "./MediaButtons";
import "./voice.css";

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
  const menu = useRef<HTMLDivElement>(null);
  const nodeId = useCloseOnOutsideActions(props.onClose, menu, false);
  return (
    <LayerNode id={nodeId}>
      {createPortal(
        <div ref={menu} role="menu" className="share-sound-menu" style={{ left: props.x, top: props.y }}>
          <CallButton
            role="menuitem"
            className="voice-wide"
            onClick={() => {
              setShareAudioMuted(props.identity, !muted);
              props.onClose();
            }}
          >
            {muted ? "Unmute share audio" : "Mute share audio"}
          </CallButton>
          <div className="share-sound-note">{SHARE_SOUND_NOTE}</div>
        </div>,
        menuContainer(),
      )}
    </LayerNode>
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
    <div data-testid="enlarged-view" className="enlarged-view">
      <div ref={box} className="enlarged-stage">
        <video ref={video} autoPlay playsInline muted className={props.mirrored ? "enlarged-video voice-mirrored" : "enlarged-video"} />
        <div className="enlarged-caption">{props.caption}</div>
        <div className="enlarged-actions">
          {props.shareSound && (
            <CallButton onClick={() => setShareAudioMuted(props.shareSound!, !muted)}>
              {muted ? "Unmute share audio" : "Mute share audio"}
            </CallButton>
          )}
          {props.fullscreenAllowed && (
            <CallButton
              onClick={() => void (fullscreen ? document.exitFullscreen() : box.current?.requestFullscreen())?.catch(() => undefined)}
            >
              {fullscreen ? "Exit fullscreen" : "Fullscreen"}
            </CallButton>
          )}
          <CallButton aria-label="Close" onClick={props.onClose}>
            ✕
          </CallButton>
        </div>
      </div>
      <div data-testid="tile-strip" className="tile-strip">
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
      className={props.onClick ? "voice-tile voice-tile-clickable" : "voice-tile"}
      style={{ width: props.width, height: props.height }}
    >
      {props.still ? (
        <ShareStill stream={props.stream} />
      ) : props.stream ? (
        <video ref={video} autoPlay playsInline muted className={props.mirrored ? "voice-cover voice-mirrored" : "voice-cover"} />
      ) : props.picture ? (
        <img src={props.picture} alt="" className="voice-tile-picture" />
      ) : (
        <div className="voice-tile-initial">
          {props.label.charAt(0).toUpperCase()}
        </div>
      )}
      <div className="voice-tile-marks">
        <span>{props.label}</span>
        {props.mark && (
          <span data-testid={`tile-${props.mark}`} className={props.moderated ? "voice-alert" : undefined}>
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
    <div data-testid="voice-view" className="voice-view">
      <header className="voice-view-head">
        <div className="voice-view-title">{props.channelName || channelId}</div>
        {viewOnly && <div className="voice-hint">{VIEW_ONLY_HEADER}</div>}
        {!canCall && <div data-testid="no-webrtc" className="voice-warning">{NO_CALLS_TEXT}</div>}
        <ErrorLine text={failed} size="small" testId="join-failure" />
        {canOfferJoin && (
          <CallButton onClick={join} className="voice-join">
            {failed ? "Try Again" : JOIN_LABEL}
          </CallButton>
        )}
      </header>
      <div className="voice-view-body">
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
          <div ref={area} className="voice-tile-grid">
            {count === 0 ? <div className="voice-dim">{viewOnly ? NOBODY_VIEW_ONLY : NOBODY}</div> : tiles}
          </div>
        )}
      {tuningOpen && inThisCall && controls && (
        <VoiceTuningPanel denoiseOn={controls.denoiseOn} setDenoise={controls.setDenoise} onClose={() => setTuningOpen(false)} />
      )}
      </div>
      {shareMenu && <ShareSoundMenu {...shareMenu} onClose={() => setShareMenu(null)} />}
      {inThisCall && controls && (
        <div data-testid="call-controls" className="voice-call-controls">
          <CallButton disabled={controls.micLocked} onClick={controls.toggleMic}>
            {controls.isMicEnabled ? "Mute microphone" : "Unmute microphone"}
          </CallButton>
          <CallButton disabled={controls.deafenLocked} onClick={controls.toggleDeafen}>
            {controls.isDeafened ? "Undeafen" : "Deafen"}
          </CallButton>
          <MediaButtons controls={controls} />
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
