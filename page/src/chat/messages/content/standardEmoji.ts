// Short names of common standard emoji, for ":name:" tokens and reactions. Kept small: the
// emoji picker brings the complete list.
export const STANDARD_EMOJI: Readonly<Record<string, string>> = Object.freeze({
  smile: "😄", grin: "😁", joy: "😂", rofl: "🤣", slight_smile: "🙂", wink: "😉", blush: "😊",
  heart_eyes: "😍", thinking: "🤔", neutral_face: "😐", eyes: "👀", cry: "😢", sob: "😭",
  angry: "😠", scream: "😱", sunglasses: "😎", skull: "💀", clown: "🤡", pray: "🙏",
  thumbsup: "👍", "+1": "👍", thumbsdown: "👎", "-1": "👎", clap: "👏", wave: "👋", ok_hand: "👌",
  muscle: "💪", raised_hands: "🙌", point_up: "☝️", heart: "❤️", broken_heart: "💔",
  sparkles: "✨", fire: "🔥", star: "⭐", tada: "🎉", rocket: "🚀", check: "✅",
  white_check_mark: "✅", x: "❌", warning: "⚠️", question: "❓", exclamation: "❗", hundred: "💯",
  "100": "💯", poop: "💩", coffee: "☕", beer: "🍺", pizza: "🍕", cake: "🎂", gift: "🎁",
  party: "🥳", zzz: "💤", bulb: "💡", lock: "🔒", bug: "🐛", cat: "🐱", dog: "🐶",
});

export const standardEmojiFor = (name: string): string | undefined =>
  Object.hasOwn(STANDARD_EMOJI, name) ? STANDARD_EMOJI[name] : undefined;
