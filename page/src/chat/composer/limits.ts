// The length limit of a message and when the composer shows what is left of it.
export const MAX_MESSAGE_LENGTH = 1_024;
const COUNTER_FROM = 200;

/** Characters left (below 0 past the limit), or null while more than 200 remain. */
export function remainingCount(text: string): number | null {
  const left = MAX_MESSAGE_LENGTH - text.length;
  return left <= COUNTER_FROM ? left : null;
}

export const canSend = (text: string, attachmentCount: number) =>
  (text.trim() !== "" || attachmentCount > 0) && text.length <= MAX_MESSAGE_LENGTH;

/** Shown while the text is past the limit: nothing is cut, the user shortens it. */
export function overLimitNotice(text: string): string | null {
  if (text.length <= MAX_MESSAGE_LENGTH) return null;
  return `This message has ${text.length.toLocaleString("en-US")} characters; at most ${MAX_MESSAGE_LENGTH.toLocaleString("en-US")} can be sent. Shorten it to send it.`;
}
