// What a bot may do per channel, the checks of the editor's form, and which changes of access
// need the manager to confirm that the bot may read everything.
import type { BotGrant } from "../integrations";

export type BotAccessLevel = "none" | "addressed" | "read" | "write";

export const BOT_ACCESS_LEVELS: readonly { id: BotAccessLevel; order: number; label: string; help: string }[] = [
  { id: "none", order: 0, label: "No access", help: "The bot cannot see that this channel exists." },
  { id: "addressed", order: 1, label: "Answers when mentioned", help: "Sees only messages that @mention it or reply to it, plus its own. Can post and react." },
  { id: "read", order: 2, label: "Reads everything", help: "Sees every message in the channel from now on. Cannot post or react." },
  { id: "write", order: 3, label: "Reads everything and posts", help: "Sees every message in the channel from now on. Can post, reply and react." },
];

export const BOT_NAME_PATTERN = /^[A-Za-z0-9_]{2,32}$/;
export const MAX_BOT_TEXT = 280;

export const orderOf = (level: BotAccessLevel) => BOT_ACCESS_LEVELS.find((l) => l.id === level)?.order ?? 0;
export const readsEverything = (level: BotAccessLevel) => level === "read" || level === "write";

export const READ_EVERYTHING_WARNING =
  "This lets the bot — and whoever runs it — keep a copy of everything members say in this channel from now on.";
export const EARLIER_HISTORY_HELP =
  "Also gives the bot everything already said here, going back to the start of the channel. This cannot be undone.";

export interface ChannelChoice {
  level: BotAccessLevel;
  includeEarlierHistory: boolean;
}

export interface BotFormFields {
  name: string;
  purpose: string;
  description: string;
}

export type BotFormErrors = Partial<Record<keyof BotFormFields, string>>;

export function checkBotForm(fields: BotFormFields): BotFormErrors {
  const errors: BotFormErrors = {};
  if (!BOT_NAME_PATTERN.test(fields.name.trim())) errors.name = "Use 2–32 letters, numbers or underscores — it is what people type after @.";
  const purpose = fields.purpose.trim();
  if (!purpose) errors.purpose = "Say what this bot does with messages. Members see it on the bot’s card.";
  else if (purpose.length > MAX_BOT_TEXT) errors.purpose = "At most 280 characters.";
  if (fields.description.trim().length > MAX_BOT_TEXT) errors.description = "At most 280 characters.";
  return errors;
}

export type AccessChange = "added" | "widened" | "removed" | "narrowed" | "history";

export function savedChoice(grant: BotGrant | undefined): ChannelChoice {
  return grant ? { level: grant.level, includeEarlierHistory: grant.includesEarlierHistory } : { level: "none", includeEarlierHistory: false };
}

export function classifyChange(saved: ChannelChoice, next: ChannelChoice): AccessChange | null {
  const before = orderOf(saved.level);
  const after = orderOf(next.level);
  if (before === 0 && after > 0) return "added";
  if (before > 0 && after === 0) return "removed";
  if (after > before) return "widened";
  if (after < before) return "narrowed";
  if (after > 0 && next.includeEarlierHistory && !saved.includeEarlierHistory) return "history";
  return null;
}

export interface AccessReview {
  /** Channels that read everything and newly do so. */
  newlyReading: string[];
  /** Channels newly at "write". */
  newlyPosting: string[];
  /** Channels reading everything that newly get the earlier history. */
  newlyHistory: string[];
  needsConfirmation: boolean;
}

export function reviewAccess(channelIds: readonly string[], saved: (id: string) => ChannelChoice, next: (id: string) => ChannelChoice): AccessReview {
  const review: AccessReview = { newlyReading: [], newlyPosting: [], newlyHistory: [], needsConfirmation: false };
  for (const id of channelIds) {
    const before = saved(id);
    const after = next(id);
    const change = classifyChange(before, after);
    if (!readsEverything(after.level) || (change !== "added" && change !== "widened" && change !== "history")) continue;
    review.needsConfirmation = true;
    if (!readsEverything(before.level)) review.newlyReading.push(id);
    if (after.level === "write" && before.level !== "write") review.newlyPosting.push(id);
    if (after.includeEarlierHistory && !before.includeEarlierHistory) review.newlyHistory.push(id);
  }
  return review;
}

/**
 * The grants as the server takes them: one per channel with some access. The grants on channels
 * the editor cannot see (`unseen`) go back as they were, since the server replaces the whole list.
 */
export function grantsToSend(choices: Record<string, ChannelChoice>, unseen: readonly BotGrant[] = []) {
  const chosen = Object.entries(choices)
    .filter(([, choice]) => choice.level !== "none")
    .map(([channelId, choice]) => ({ channelId, level: choice.level, includeEarlierHistory: choice.includeEarlierHistory }));
  const kept = unseen
    .filter((grant) => !(grant.channelId in choices))
    .map((grant) => ({ channelId: grant.channelId, level: grant.level, includeEarlierHistory: grant.includesEarlierHistory }));
  return [...chosen, ...kept];
}
