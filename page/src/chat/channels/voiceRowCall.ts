// What the channel list's voice rows show of the call in progress. The call's code provides
// it; without one the rows show who is connected and nothing more.
import { createContext, useContext } from "react";

export interface VoiceRowMarks {
  speaking: ReadonlySet<string>;
  sharing: ReadonlySet<string>;
  camera: ReadonlySet<string>;
}

export interface VoiceRowCall {
  /** The marks of one voice channel's people, by room identity. A hook. */
  useMarks(serverUrl: string, channelId: string): VoiceRowMarks;
  /** The local playback volume of one person (1 is unchanged). A hook. */
  useVolume(identity: string): number;
  /** Show that person's screen share. */
  watch(identity: string): void;
}

const NONE: ReadonlySet<string> = new Set();
const NO_MARKS: VoiceRowMarks = { speaking: NONE, sharing: NONE, camera: NONE };

export const NO_VOICE_ROW_CALL: VoiceRowCall = { useMarks: () => NO_MARKS, useVolume: () => 1, watch: () => {} };

const VoiceRowCallContext = createContext<VoiceRowCall>(NO_VOICE_ROW_CALL);
export const VoiceRowCallProvider = VoiceRowCallContext.Provider;
export const useVoiceRowCall = () => useContext(VoiceRowCallContext);

/** "muted" at 0, the whole percentage otherwise, nothing at the usual 100 %. */
export function volumeLabel(volume: number): string | null {
  if (volume === 0) return "muted";
  const percent = Math.round(volume * 100);
  return percent === 100 ? null : `${percent}%`;
}

/** Sharers first, then by name in locale order ignoring case. */
export function orderVoicePeople(people: readonly string[], sharing: ReadonlySet<string>): string[] {
  return [...people].sort((a, b) => Number(sharing.has(b)) - Number(sharing.has(a)) || a.localeCompare(b, undefined, { sensitivity: "base" }));
}
