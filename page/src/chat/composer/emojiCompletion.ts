// Emoji completion after ":": the server's own emoji first, then standard short names.
import type { CustomEmoji } from "../../core/store/appStore";
import { STANDARD_EMOJI } from "../messages/content/standardEmoji";

export const MAX_EMOJI_SUGGESTIONS = 20;

export interface ShortcodeSuggestion {
  shortcode: string;
  emoji: string;
}

export type ShortcodeSuggest = (query: string, limit?: number) => ShortcodeSuggestion[];

export type EmojiCandidate =
  | { kind: "custom"; key: string; name: string; url: string }
  | { kind: "standard"; key: string; name: string; emoji: string };

const bare = (emoji: string) => emoji.replace(/\uFE0F/g, "");

/** Short names starting with the query in table order, then those containing it; one per emoji. */
export function suggestFromTable(table: Readonly<Record<string, string>>): ShortcodeSuggest {
  return (query, limit = MAX_EMOJI_SUGGESTIONS) => {
    const q = query.toLowerCase();
    const entries = Object.entries(table);
    const ordered = [
      ...entries.filter(([code]) => code.startsWith(q)),
      ...entries.filter(([code]) => !code.startsWith(q) && code.includes(q)),
    ];
    const seen = new Set<string>();
    const out: ShortcodeSuggestion[] = [];
    for (const [shortcode, emoji] of ordered) {
      if (out.length >= limit) break;
      if (seen.has(bare(emoji))) continue;
      seen.add(bare(emoji));
      out.push({ shortcode, emoji });
    }
    return out;
  };
}

/** Until the full shortcode table is in the page, the short names the message view knows. */
export const defaultShortcodeSuggestions: ShortcodeSuggest = suggestFromTable(STANDARD_EMOJI);

export function emojiCandidates(query: string, custom: readonly CustomEmoji[], suggest: ShortcodeSuggest): EmojiCandidate[] {
  const q = query.toLowerCase();
  const matching = custom.filter((e) => e.name.toLowerCase().includes(q));
  const own: EmojiCandidate[] = [
    ...matching.filter((e) => e.name.toLowerCase().startsWith(q)),
    ...matching.filter((e) => !e.name.toLowerCase().startsWith(q)),
  ].map((e) => ({ kind: "custom", key: `custom:${e.id}`, name: e.name, url: e.url }));
  const standard: EmojiCandidate[] = suggest(query, MAX_EMOJI_SUGGESTIONS).map((s) => ({
    kind: "standard",
    key: `standard:${s.shortcode}`,
    name: s.shortcode,
    emoji: s.emoji,
  }));
  return [...own, ...standard].slice(0, MAX_EMOJI_SUGGESTIONS);
}

const EMOJI_TOKEN_TAIL = /:[a-z0-9_]{1,32}:$/;

/** The text before the caret without a complete ":name:" token at its end, or null when there is none. */
export function withoutEmojiTokenBefore(beforeCaret: string): string | null {
  const match = EMOJI_TOKEN_TAIL.exec(beforeCaret);
  return match ? beforeCaret.slice(0, match.index) : null;
}
