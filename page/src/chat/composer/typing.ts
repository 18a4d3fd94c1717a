// One TYPING per burst of typing: sent when a keystroke follows 2 s without one. A TYPING that
// cannot go out (connection not open) is skipped, not retried.
export const TYPING_QUIET_MS = 2_000;

export function createTypingNotifier(send: () => boolean, now: () => number = Date.now) {
  let lastKeystroke: number | null = null;
  return {
    keystroke(): void {
      const at = now();
      if (lastKeystroke === null || at - lastKeystroke >= TYPING_QUIET_MS) send();
      lastKeystroke = at;
    },
    reset(): void {
      lastKeystroke = null;
    },
  };
}
