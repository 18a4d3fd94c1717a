// The volume part of a voice participant's menu: 0 to 5 in steps of 0.05, for this device only.
import { useSyncExternalStore } from "react";
import type { VoiceMenuPartProps } from "../../core/UserInteractionProvider";
import { useIdentityStore } from "../../identity";
import { participantVolume, setParticipantVolume, subscribeVolumes } from "../call/participantVolume";
import "./voice.css";

export const SELF_VOLUME_TEXT = "This is you — your own volume is set by your mic, not here.";

export function ParticipantVolume(props: { identity: string; isSelf: boolean }) {
  const volume = useSyncExternalStore(subscribeVolumes, () => participantVolume(props.identity), () => participantVolume(props.identity));
  if (props.isSelf) return <div className="participant-volume-note">{SELF_VOLUME_TEXT}</div>;
  const percent = Math.round(volume * 100);
  return (
    <div data-testid="participant-volume" className="participant-volume">
      <div className="voice-spread-row">
        <span>Volume</span>
        <span className={percent > 100 ? "voice-connected" : undefined}>{`${percent}%`}</span>
      </div>
      <input type="range" aria-label="Volume" min={0} max={5} step={0.05} value={volume} onChange={(e) => setParticipantVolume(props.identity, Number(e.currentTarget.value))} />
      <div className="participant-volume-scale">
        <span>{volume === 0 ? "Muted for you" : "Only affects your device"}</span>
        <button type="button" onClick={() => setParticipantVolume(props.identity, 1)}>
          Reset
        </button>
      </div>
    </div>
  );
}

/** The volume inside the user menu on a person in a voice room. */
export function VoiceMenuVolume(props: VoiceMenuPartProps) {
  const ownKey = useIdentityStore((s) => s.identity?.publicKey ?? null);
  return <ParticipantVolume identity={props.identity} isSelf={ownKey !== null && props.publicKey === ownKey} />;
}
