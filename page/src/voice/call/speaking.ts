// Who is speaking (every 50 ms) and the reminder that the user talks while muted.
export const SPEAKING_TICK_MS = 50;
const LOUD = 0.0015;
const STILL_LOUD = 0.0006;
const HOLD_MS = 500;

export class SpeakingDetector {
  private stamps = new Map<string, number>();
  private current = new Set<string>();

  /** Levels by identity at `now`; answers the new speaker set when it changed, else null. */
  update(levels: ReadonlyMap<string, number>, now: number): Set<string> | null {
    for (const [identity, level] of levels) {
      const threshold = this.current.has(identity) ? STILL_LOUD : LOUD;
      if (level > threshold) this.stamps.set(identity, now);
    }
    const speaking = new Set<string>();
    for (const [identity, at] of this.stamps) {
      if (now - at < HOLD_MS) speaking.add(identity);
      else this.stamps.delete(identity);
    }
    const changed = speaking.size !== this.current.size || [...speaking].some((id) => !this.current.has(id));
    this.current = speaking;
    return changed ? speaking : null;
  }

  clear(): void {
    this.stamps.clear();
    this.current = new Set();
  }
}

/** A remote voice is measured at its volume, but never below its own level. */
export const remoteLevel = (rms: number, volume: number) => rms * Math.max(volume, 1);

export const MUTED_TEXT = "You're muted";
export const MUTED_BY_MODERATOR_TEXT = "You're muted by a moderator";
const TALK_LEVEL = 0.012;
const TALK_MS = 500;
const QUIET_RESET_MS = 300;
const REMIND_EVERY_MS = 12_000;

export class MutedReminder {
  private talk = 0;
  private quiet = 0;
  private lastShown = -Infinity;

  /** One 50 ms tick with the microphone off; answers true when the reminder is due. */
  tick(level: number, now: number): boolean {
    if (level > TALK_LEVEL) {
      this.talk += SPEAKING_TICK_MS;
      this.quiet = 0;
    } else {
      this.quiet += SPEAKING_TICK_MS;
      if (this.quiet > QUIET_RESET_MS) this.talk = 0;
    }
    if (this.talk < TALK_MS || now - this.lastShown < REMIND_EVERY_MS) return false;
    this.lastShown = now;
    this.talk = 0;
    return true;
  }

  reset(): void {
    this.talk = 0;
    this.quiet = 0;
  }
}
