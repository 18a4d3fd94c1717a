export { EmojiGrid, type EmojiGridProps } from "./EmojiGrid";
export { EmojiButton, EmojiPicker, type EmojiPickerProps } from "./EmojiPicker";
export { GifPicker, type GifPickerProps } from "./GifPicker";
export { lookupShortcode, shortcodeSuggestions, shortcodeTable, type ShortcodeSuggestion } from "./shortcodes";
export { emojiCategories, emojiEntries, popularCategory, type EmojiCategory, type EmojiEntry } from "./emojiSet";
export { ComposerEmojiPicker, ComposerGifPicker, composerPickerProps } from "./composerPickers";
