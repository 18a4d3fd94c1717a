// A voice channel's view: who is connected as a grid of tiles (shares first), and the call's
// control bar while the user is in this channel.
import { useLayoutEffect, useRef, useState } from "react";
import { useAppStore, type Member } from "../../core/store/appStore";
import { canJoinVoice, sameId } from "../../chat/channels/channelRules";
import { voiceCall } from "../call/callSession";
import { NO_CALLS_TEXT, callsSupported } from "../call/support";
import { useVoiceControls, useVoiceRoomState } from "../call/voiceStores";
import { smallButton } from "./MicPicker";
import { tileGrid } from "./tileGrid";
import { VoiceTuningPanel } from "./VoiceTuningPanel";

export const VIEW_ONLY_HEADER = "View only: you can see who is connected, but you can't join.";
const NOBODY_VIEW_ONLY = "No one is connected right now";
const NOBODY = "No one is here yet — join from the sidebar";
const NO_MEMBERS: Member[] = [];
const NO_PARTICIPANTS: string[] = [];

export interface VoiceChannelViewProps {
  serverUrl: string;
  channelId: string;
  channelName: string;
}

const nameOf = (member: Member) => member.nickname || member.username;

function Tile(props: { label: string; speaking: boolean; mark: "muted" | "deafened" | null; moderated: boolean; stream: MediaStream | null; mirrored: boolean; width: number; height: number; picture?: string }) {
  const video = useRef<HTMLVideoElement>(null);
  useLayoutEffect(() => {
    if (video.current) video.current.srcObject = props.stream;
  }, [props.stream]);
  return (
    <div
      data-testid="voice-tile"
      data-speaking={props.speaking ? "true" : "false"}
      title={props.label}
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
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
      }}
    >
      {props.stream ? (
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

  const viewOnly = channel !== null && !canJoinVoice(channel);
  const inThisCall = connection !== null && connection.serverUrl === serverUrl && sameId(connection.channelId, channelId);
  const byName = new Map(members.map((m) => [nameOf(m), m]));
  const shareTiles = [
    ...(inThisCall && localShare ? [{ identity: "__local__", label: "You (sharing)", stream: localShare }] : []),
    ...[...shares].filter(([identity]) => !identity.endsWith("#screen") || inThisCall).map(([identity, stream]) => ({
      identity,
      label: identity.replace(/#screen$/, ""),
      stream,
    })),
  ];
  const count = shareTiles.length + participants.length;
  const grid = tileGrid(count, size.width, size.height);

  return (
    <div data-testid="voice-view" style={{ flex: 1, minHeight: 0, display: "flex", flexDirection: "column" }}>
      <header style={{ padding: "8px 12px" }}>
        <div style={{ fontWeight: 700 }}>{props.channelName || channelId}</div>
        {viewOnly && <div style={{ fontSize: 12, color: "var(--color10, #999)" }}>{VIEW_ONLY_HEADER}</div>}
        {!callsSupported() && <div data-testid="no-webrtc" style={{ fontSize: 12, color: "#f59e0b" }}>{NO_CALLS_TEXT}</div>}
      </header>
      <div style={{ flex: 1, minHeight: 0, display: "flex" }}>
      <div ref={area} style={{ flex: 1, minHeight: 0, display: "flex", flexWrap: "wrap", alignContent: "center", justifyContent: "center" }}>
        {count === 0 ? (
          <div style={{ color: "var(--color10, #999)" }}>{viewOnly ? NOBODY_VIEW_ONLY : NOBODY}</div>
        ) : (
          <>
            {shareTiles.map((share) => (
              <Tile key={`share-${share.identity}`} label={share.label} speaking={false} mark={null} moderated={false} stream={share.stream} mirrored={false} width={grid.tileWidth} height={grid.tileHeight} />
            ))}
            {participants.map((identity) => {
              const member = byName.get(identity) ?? members.find((m) => m.publicKey === identity);
              const mine = inThisCall && identity === voiceCall().identity();
              const mute = muteState?.[identity];
              const moderated = member?.serverMuted === true || member?.serverDeafened === true;
              const deafened = mute?.deafened || member?.serverDeafened;
              const muted = mute?.muted || member?.serverMuted;
              return (
                <Tile
                  key={identity}
                  label={member ? nameOf(member) : identity}
                  picture={member?.avatarUrl}
                  speaking={speakers.has(identity)}
                  mark={deafened ? "deafened" : muted ? "muted" : null}
                  moderated={moderated}
                  stream={mine ? localCamera : (cameras.get(identity) ?? null)}
                  mirrored={mine}
                  width={grid.tileWidth}
                  height={grid.tileHeight}
                />
              );
            })}
          </>
        )}
      </div>
      {tuningOpen && inThisCall && controls && (
        <VoiceTuningPanel denoiseOn={controls.denoiseOn} setDenoise={controls.setDenoise} onClose={() => setTuningOpen(false)} />
      )}
      </div>
      {inThisCall && controls && (
        <div data-testid="call-controls" style={{ display: "flex", gap: 6, justifyContent: "center", padding: 8 }}>
          <button type="button" style={smallButton} disabled={controls.micLocked} onClick={controls.toggleMic}>
            {controls.isMicEnabled ? "Mute microphone" : "Unmute microphone"}
          </button>
          <button type="button" style={smallButton} disabled={controls.deafenLocked} onClick={controls.toggleDeafen}>
            {controls.isDeafened ? "Undeafen" : "Deafen"}
          </button>
          {controls.canUseCamera && (
            <button type="button" style={smallButton} onClick={controls.toggleCamera}>
              {controls.isCameraOn ? "Turn camera off" : "Turn camera on"}
            </button>
          )}
          {controls.canShareScreen && (
            <button type="button" style={smallButton} onClick={controls.toggleScreenShare}>
              {controls.isScreenSharing ? "Stop sharing screen" : "Share screen"}
            </button>
          )}
          <button type="button" style={smallButton} onClick={() => setTuningOpen(!tuningOpen)}>
            Voice tuning
          </button>
          <button type="button" style={{ ...smallButton, background: "#7f1d1d" }} onClick={controls.leave}>
            Leave call
          </button>
        </div>
      )}
    </div>
  );
}
