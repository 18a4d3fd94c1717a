// Temporary ids of unsent messages: the sending time in milliseconds, but never equal to or
// below the previous one, so two sends in one millisecond keep separate outbox entries.
let last = 0;

export function nextTempId(now: number): number {
  last = Math.max(Math.floor(now), last + 1);
  return last;
}

export function resetTempIds(): void {
  last = 0;
}
