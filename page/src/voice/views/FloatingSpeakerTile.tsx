// While the user is in a call but looks at another channel, the active speaker floats in a
// corner; a drag moves it to another corner, a click returns to the call.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { useAppStore, type Member } from "../../core/store/appStore";
import { sameId } from "../../core/channelRules";
import { useChatViewStore } from "../../chat";
import { voiceCall } from "../call/callSession";
import { useVoiceControls, useVoiceRoomState } from "../call/voiceStores";
import { BOTTOM_BAND, DRAG_THRESHOLD, FLOAT_MARGIN, SPEAKER_FLOAT_KEY, cornerAt, pickSpeaker, readCorner, type Corner } from "./speakerTile";
import "./voice.css";

const WIDTH = 224;
const HEIGHT = 126;
const HIDE_AFTER_MS = 2_500;
const NO_MEMBERS: Member[] = [];

function readStoredCorner(): Corner {
  try {
    return readCorner(window.localStorage.getItem(SPEAKER_FLOAT_KEY));
  } catch {
    return "br";
  }
}

export function FloatingSpeakerTile() {
  const connection = useAppStore((s) => s.voiceConnection);
  const controls = useVoiceControls((s) => s.controls);
  const selection = useChatViewStore((s) => s.selection);
  const speakers = useVoiceRoomState((s) => s.activeSpeakerIds);
  const cameras = useVoiceRoomState((s) => s.remoteCameras);
  const members = useAppStore((s) => (connection ? (s.members[connection.serverUrl] ?? NO_MEMBERS) : NO_MEMBERS));
  const participants = useAppStore((s) => (connection ? s.cache[connection.serverUrl]?.voiceParticipants?.[connection.channelId] : undefined));
  const [speaker, setSpeaker] = useState<string | null>(null);
  const [corner, setCorner] = useState<Corner>(readStoredCorner);
  const [drag, setDrag] = useState<{ x: number; y: number; dx: number; dy: number; moved: boolean } | null>(null);
  const video = useRef<HTMLVideoElement>(null);

  const me = voiceCall().identity();
  useEffect(() => {
    const next = pickSpeaker(speaker, speakers, participants ?? [], me);
    if (next) {
      setSpeaker(next);
      return;
    }
    const timer = setTimeout(() => setSpeaker(null), HIDE_AFTER_MS);
    return () => clearTimeout(timer);
  }, [speakers, participants, me, speaker]);

  const stream = speaker ? (cameras.get(speaker) ?? null) : null;
  useLayoutEffect(() => {
    if (video.current) video.current.srcObject = stream;
  }, [stream]);

  const looking = connection && selection && selection.serverUrl === connection.serverUrl && sameId(selection.channelId, connection.channelId);
  if (!connection || !controls || looking || !speaker) return null;
  const member = members.find((m) => (m.nickname || m.username) === speaker);
  const name = member ? member.nickname || member.username : speaker;
  const position =
    drag?.moved
      ? { left: drag.x - drag.dx, top: drag.y - drag.dy }
      : {
          [corner[0] === "t" ? "top" : "bottom"]: corner[0] === "t" ? FLOAT_MARGIN : FLOAT_MARGIN + BOTTOM_BAND,
          [corner[1] === "l" ? "left" : "right"]: FLOAT_MARGIN,
        };
  return (
    <div
      data-testid="floating-speaker"
      title={`${name} is speaking — click to return to the call`}
      onPointerDown={(e) => {
        const box = e.currentTarget.getBoundingClientRect();
        setDrag({ x: e.clientX, y: e.clientY, dx: e.clientX - box.left, dy: e.clientY - box.top, moved: false });
        e.currentTarget.setPointerCapture?.(e.pointerId);
      }}
      onPointerMove={(e) => {
        if (!drag) return;
        const moved = drag.moved || Math.hypot(e.clientX - drag.x, e.clientY - drag.y) > DRAG_THRESHOLD;
        setDrag({ ...drag, x: e.clientX, y: e.clientY, moved });
      }}
      onPointerUp={() => {
        if (drag?.moved) {
          const next = cornerAt(drag.x - drag.dx + WIDTH / 2, drag.y - drag.dy + HEIGHT / 2, window.innerWidth, window.innerHeight);
          setCorner(next);
          try {
            window.localStorage.setItem(SPEAKER_FLOAT_KEY, JSON.stringify({ corner: next, floated: [] }));
          } catch {
            // Kept for this page only.
          }
        } else {
          useChatViewStore.getState().selectChannel(connection.serverUrl, connection.channelId);
        }
        setDrag(null);
      }}
      className="floating-speaker"
      style={{ ...position, width: WIDTH, height: HEIGHT }}
    >
      {stream ? (
        <video ref={video} autoPlay playsInline muted className="voice-cover" />
      ) : (
        <div className="floating-speaker-initial">{name.charAt(0).toUpperCase()}</div>
      )}
      <span className="voice-tile-name">{name}</span>
    </div>
  );
}
