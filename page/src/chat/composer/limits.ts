// The length limit of a message and when the composer shows what is left of it.
export const MAX_MESSAGE_LENGTH = 1_024;
const COUNTER_FROM = 200;

/** Characters left (below 0 past the limit), or null while more than 200 remain. */
export function remainingCount(text: string, limit = MAX_MESSAGE_LENGTH): number | null {
  const left = limit - text.length;
  return left <= COUNTER_FROM ? left : null;
}

export const canSend = (text: string, attachmentCount: number) =>
  (text.trim() !== "" || attachmentCount > 0) && text.length <= MAX_MESSAGE_LENGTH;

/** Shown while the text is past the limit: nothing is cut, the user shortens it. */
export function overLimitNotice(text: string, limit = MAX_MESSAGE_LENGTH): string | null {
  if (text.length <= limit) return null;
  return `This message has ${text.length.toLocaleString("en-US")} characters; at most ${limit.toLocaleString("en-US")} can be sent. Shorten it to send it.`;
}

/**
 * What an edit may hold: the usual limit, or the message's own length when it is already longer
 * (a direct message from another client, mentions expanded to keys, appended upload addresses),
 * so an edit never has to cut what was sent.
 */
export const editLimit = (original: string) => Math.max(MAX_MESSAGE_LENGTH, original.length);
