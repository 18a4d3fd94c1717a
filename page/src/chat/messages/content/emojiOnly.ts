// A message made only of emoji is shown large.
import type { Piece } from "./tokenize";

const EMOJI_RUN =
  /^(?:\p{Extended_Pictographic}[\uFE0F\p{Emoji_Modifier}]?(?:\u200D\p{Extended_Pictographic}[\uFE0F\p{Emoji_Modifier}]?)*|\p{Regional_Indicator}{2}|[0-9#*]\uFE0F?\u20E3)+$/u;

export const isEmojiText = (text: string) => EMOJI_RUN.test(text.replace(/\s+/g, ""));

/** True when every piece is white space, emoji, or a custom emoji token that `known` accepts. */
export function isEmojiOnly(pieces: readonly Piece[], known: (name: string) => boolean): boolean {
  let seen = false;
  for (const piece of pieces) {
    if (piece.kind === "break") continue;
    if (piece.kind === "emoji") {
      if (!known(piece.name)) return false;
      seen = true;
    } else if (piece.kind === "text") {
      const stripped = piece.text.replace(/\s+/g, "");
      if (stripped === "") continue;
      if (!EMOJI_RUN.test(stripped)) return false;
      seen = true;
    } else return false;
  }
  return seen;
}
