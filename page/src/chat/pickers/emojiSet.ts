// The emoji data set as the picker uses it: categories with their entries, the popular row,
// and each entry's search words, all computed once.
import { EMOJI_CATEGORY_DATA } from "./emojiData";

export interface EmojiEntry {
  emoji: string;
  name: string;
}

export interface EmojiCategory {
  id: string;
  label: string;
  icon: string;
  entries: EmojiEntry[];
}

let categories: EmojiCategory[] | null = null;

export function emojiCategories(): readonly EmojiCategory[] {
  categories ??= EMOJI_CATEGORY_DATA.map((data) => ({
    id: data.id,
    label: data.label,
    icon: data.icon,
    entries: data.lines.split("\n").map((line) => {
      const blank = line.indexOf(" ");
      return { emoji: line.slice(0, blank), name: line.slice(blank + 1) };
    }),
  }));
  return categories;
}

let entries: EmojiEntry[] | null = null;

export function emojiEntries(): readonly EmojiEntry[] {
  entries ??= emojiCategories().flatMap((c) => c.entries);
  return entries;
}

export const POPULAR_EMOJI = ["👍", "👎", "❤️", "😂", "😮", "😢", "😡", "🔥", "🎮", "🏆", "💯", "👀", "🎯", "🤔", "😎", "💪", "🤣", "😍", "👏", "💀", "🤝", "🙏", "⚡", "🤡"] as const;

const bare = (emoji: string) => emoji.replace(/\uFE0F/g, "");

let popular: EmojiCategory | null = null;

export function popularCategory(): EmojiCategory {
  if (popular) return popular;
  const byEmoji = new Map(emojiEntries().map((e) => [bare(e.emoji), e]));
  popular = {
    id: "popular",
    label: "Popular",
    icon: "⭐",
    entries: POPULAR_EMOJI.map((emoji) => byEmoji.get(bare(emoji)) ?? { emoji, name: emoji }),
  };
  return popular;
}
