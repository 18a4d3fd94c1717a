// What the end of the text asks for: a mention after "@" or an emoji after ":".
const MENTION_TAIL = /@((?:[\p{L}\p{N}_]+(?: [\p{L}\p{N}_]+)* ?)?)$/u;
const EMOJI_TAIL = /:([a-z0-9_]+)$/;

export type CompletionQuery = { kind: "mention"; query: string } | { kind: "emoji"; query: string } | null;

export function completionQuery(text: string): CompletionQuery {
  const mention = MENTION_TAIL.exec(text);
  if (mention) return { kind: "mention", query: mention[1]! };
  const emoji = EMOJI_TAIL.exec(text);
  if (emoji) return { kind: "emoji", query: emoji[1]! };
  return null;
}

/** Replaces the trigger and the query at the end of the text with the chosen token and a space. */
export function replaceTail(text: string, trigger: "@" | ":", query: string, token: string): string {
  return `${text.slice(0, text.length - query.length - 1)}${trigger}${token} `;
}
