// What the screens of chat take from the pickers; the pickers themselves and the emoji data
// set load on first use.
export { lookupShortcode, shortcodeSuggestions, useShortcodeNames, type ShortcodeSuggestion } from "./shortcodes";
export { ComposerEmojiPicker, ComposerGifPicker, composerPickerProps } from "./composerPickers";
