// Stands in for the sound cues until the notifications work replaces it: the mention cue and
// the two sound settings the unread counting reads.
const MENTION_KEY = "lumetta-mention-sound";
const EVERY_MESSAGE_KEY = "lumetta-every-message-sound";

function readSetting(key: string): string | null | undefined {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return undefined;
  }
}

export const isMentionSoundEnabled = () => readSetting(MENTION_KEY) !== "off";
export const isEveryMessageSoundEnabled = () => readSetting(EVERY_MESSAGE_KEY) === "on";

const CUES: Record<string, { tones: [number, number][]; peak: number }> = {
  mention: { tones: [[988, 0.06], [1319, 0.1]], peak: 0.16 },
};

let context: AudioContext | null = null;

export function playSound(cue: string): void {
  const spec = CUES[cue];
  if (!spec || typeof AudioContext === "undefined") return;
  try {
    if (!context || context.state === "closed") context = new AudioContext();
    const audio = context;
    if (audio.state === "suspended") void audio.resume();
    let start = audio.currentTime;
    for (const [frequency, duration] of spec.tones) {
      const oscillator = audio.createOscillator();
      const gain = audio.createGain();
      oscillator.frequency.value = frequency;
      gain.gain.setValueAtTime(0, start);
      gain.gain.linearRampToValueAtTime(spec.peak, start + 0.01);
      gain.gain.linearRampToValueAtTime(0, start + duration);
      oscillator.connect(gain).connect(audio.destination);
      oscillator.start(start);
      oscillator.stop(start + duration + 0.02);
      start += duration * 0.85;
    }
  } catch {
    // No sound is better than a broken screen.
  }
}
