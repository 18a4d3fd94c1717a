// The grid's cells and its search over custom emoji and the data set.
import type { CustomEmoji } from "../../core/store/appStore";
import { emojiEntries, type EmojiEntry } from "./emojiSet";
import { addShortcodeNames, shortcodesByEmoji, withoutVariation } from "./shortcodes";

export interface EmojiCell {
  key: string;
  token: string;
  name: string;
  emoji?: string;
  imageUrl?: string;
}

export const standardCell = (entry: EmojiEntry): EmojiCell => ({ key: entry.emoji, token: entry.emoji, name: entry.name, emoji: entry.emoji });

export const customCell = (emoji: CustomEmoji, serverUrl: string): EmojiCell => ({
  key: `custom:${emoji.id}`,
  token: `:${emoji.name}:`,
  name: `:${emoji.name}:`,
  imageUrl: serverUrl + emoji.url,
});

/** Search words: decomposed, marks removed, lower case, split at all but a-z, 0-9, "+", "#", "*". */
export function searchWords(text: string): string[] {
  return text
    .normalize("NFD")
    .replace(/\p{M}/gu, "")
    .toLowerCase()
    .split(/[^a-z0-9+#*]+/)
    .filter(Boolean);
}

interface Indexed {
  entry: EmojiEntry;
  words: string[];
  joinedName: string;
  shortcodes: string[];
}

let index: Indexed[] | null = null;

function searchIndex(): Indexed[] {
  if (index) return index;
  addShortcodeNames(emojiEntries());
  const codes = shortcodesByEmoji();
  index = emojiEntries().map((entry) => {
    const shortcodes = codes.get(withoutVariation(entry.emoji)) ?? [];
    const nameWords = searchWords(entry.name);
    return {
      entry,
      words: [...nameWords, ...shortcodes.flatMap(searchWords)],
      joinedName: nameWords.join(" "),
      shortcodes,
    };
  });
  return index;
}

export function searchStandard(query: string): EmojiEntry[] {
  const words = searchWords(query);
  if (words.length === 0) {
    const wanted = withoutVariation(query);
    return wanted ? emojiEntries().filter((e) => withoutVariation(e.emoji).includes(wanted)) : [];
  }
  const phrase = words.join(" ");
  const code = words.join("_");
  // An exact name or shortcode first ("fire" is 🔥, not the firefighter listed before it).
  const exact: EmojiEntry[] = [];
  const first: EmojiEntry[] = [];
  const rest: EmojiEntry[] = [];
  for (const item of searchIndex()) {
    if (!words.every((w) => item.words.some((own) => own.startsWith(w)))) continue;
    if (item.joinedName === phrase || item.shortcodes.includes(code)) exact.push(item.entry);
    else if (item.joinedName.startsWith(phrase) || item.shortcodes.some((s) => s.startsWith(code))) first.push(item.entry);
    else rest.push(item.entry);
  }
  return [...exact, ...first, ...rest];
}

/** The cells found for a trimmed, non-empty query: matching custom emoji, then the data set. */
export function searchCells(query: string, custom: readonly CustomEmoji[], serverUrl: string): EmojiCell[] {
  const q = query.toLowerCase();
  return [
    ...custom.filter((e) => e.name.toLowerCase().includes(q)).map((e) => customCell(e, serverUrl)),
    ...searchStandard(query).map(standardCell),
  ];
}
