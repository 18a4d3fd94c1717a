// The twelve tone cues and the two sound settings. A cue is a run of sine tones, each starting
// when 85% of the previous one has played, each rising to the cue's peak in 10 ms and falling
// to silence at its end.
const MENTION_KEY = "lumetta-mention-sound";
const EVERY_MESSAGE_KEY = "lumetta-every-message-sound";

export type SoundCue =
  | "selfJoin"
  | "selfLeave"
  | "participantJoin"
  | "participantLeave"
  | "screenShareStart"
  | "screenShareStop"
  | "mention"
  | "directMessage"
  | "micOn"
  | "micOff"
  | "deafenOn"
  | "deafenOff";

export interface CueSpec {
  /** Frequency in Hz and duration in seconds of each tone. */
  tones: readonly (readonly [number, number])[];
  peak: number;
}

export const SOUND_CUES: Readonly<Record<SoundCue, CueSpec>> = {
  selfJoin: { tones: [[440, 0.09], [660, 0.12]], peak: 0.18 },
  selfLeave: { tones: [[660, 0.09], [392, 0.14]], peak: 0.18 },
  participantJoin: { tones: [[880, 0.07]], peak: 0.1 },
  participantLeave: { tones: [[349, 0.08]], peak: 0.1 },
  screenShareStart: { tones: [[523, 0.07], [659, 0.07], [784, 0.11]], peak: 0.14 },
  screenShareStop: { tones: [[784, 0.07], [659, 0.07], [523, 0.11]], peak: 0.14 },
  mention: { tones: [[988, 0.06], [1319, 0.1]], peak: 0.16 },
  directMessage: { tones: [[784, 0.06], [659, 0.06], [880, 0.12]], peak: 0.16 },
  micOn: { tones: [[700, 0.05]], peak: 0.12 },
  micOff: { tones: [[350, 0.06]], peak: 0.12 },
  deafenOn: { tones: [[500, 0.05], [300, 0.06]], peak: 0.12 },
  deafenOff: { tones: [[500, 0.05], [750, 0.06]], peak: 0.12 },
};

const RISE_S = 0.01;
const STOP_AFTER_S = 0.02;
const NEXT_AT = 0.85;

function readSetting(key: string): string | null | undefined {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return undefined;
  }
}

function writeSetting(key: string, on: boolean): void {
  try {
    window.localStorage.setItem(key, on ? "on" : "off");
  } catch {
    // Storage refused: the setting stays as it was.
  }
}

/** On unless stored as "off"; unreadable storage reads as on. */
export const isMentionSoundEnabled = () => readSetting(MENTION_KEY) !== "off";
/** Off unless stored as "on"; unreadable storage reads as off. */
export const isEveryMessageSoundEnabled = () => readSetting(EVERY_MESSAGE_KEY) === "on";
export const setMentionSoundEnabled = (on: boolean) => writeSetting(MENTION_KEY, on);
export const setEveryMessageSoundEnabled = (on: boolean) => writeSetting(EVERY_MESSAGE_KEY, on);

let context: AudioContext | null = null;

function audioContext(): AudioContext | null {
  if (typeof AudioContext === "undefined") return null;
  if (!context || context.state === "closed") context = new AudioContext();
  if (context.state === "suspended") void context.resume().catch(() => {});
  return context;
}

export function playSound(cue: SoundCue): void {
  const cueShape = SOUND_CUES[cue];
  if (!cueShape) return;
  try {
    const audio = audioContext();
    if (!audio) return;
    let start = audio.currentTime;
    for (const [frequency, duration] of cueShape.tones) {
      const oscillator = audio.createOscillator();
      const gain = audio.createGain();
      oscillator.type = "sine";
      oscillator.frequency.value = frequency;
      gain.gain.setValueAtTime(0, start);
      gain.gain.linearRampToValueAtTime(cueShape.peak, start + RISE_S);
      gain.gain.linearRampToValueAtTime(0, start + duration);
      oscillator.connect(gain).connect(audio.destination);
      oscillator.start(start);
      oscillator.stop(start + duration + STOP_AFTER_S);
      start += duration * NEXT_AT;
    }
  } catch {
    // No sound is better than a broken screen.
  }
}

export function playDmSound(): void {
  if (isMentionSoundEnabled()) playSound("directMessage");
}

/** Forgets the audio context (tests). */
export function resetSoundsForTests(): void {
  context = null;
}
