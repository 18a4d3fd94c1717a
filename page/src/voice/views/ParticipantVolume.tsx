// The volume part of a voice participant's menu: 0 to 5 in steps of 0.05, for this device only.
import { useSyncExternalStore } from "react";
import type { VoiceMenuPartProps } from "../../core/UserInteractionProvider";
import { useIdentityStore } from "../../identity";
import { participantVolume, setParticipantVolume, subscribeVolumes } from "../call/participantVolume";

export const SELF_VOLUME_TEXT = "This is you — your own volume is set by your mic, not here.";

export function ParticipantVolume(props: { identity: string; isSelf: boolean }) {
  const volume = useSyncExternalStore(subscribeVolumes, () => participantVolume(props.identity), () => participantVolume(props.identity));
  if (props.isSelf) return <div style={{ fontSize: 11, padding: "4px 8px" }}>{SELF_VOLUME_TEXT}</div>;
  const percent = Math.round(volume * 100);
  return (
    <div data-testid="participant-volume" style={{ padding: "4px 8px", fontSize: 12, display: "flex", flexDirection: "column", gap: 4 }}>
      <div style={{ display: "flex", justifyContent: "space-between" }}>
        <span>Volume</span>
        <span style={{ color: percent > 100 ? "#22c55e" : undefined }}>{`${percent}%`}</span>
      </div>
      <input type="range" aria-label="Volume" min={0} max={5} step={0.05} value={volume} onChange={(e) => setParticipantVolume(props.identity, Number(e.currentTarget.value))} />
      <div style={{ display: "flex", justifyContent: "space-between", fontSize: 11 }}>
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
