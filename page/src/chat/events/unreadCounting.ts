// Unread counting for NEW_MESSAGE on the loaded server, and whether the mention cue plays.
import type { CountedIds } from "./countedIds";

export interface NewMessageFields {
  [field: string]: unknown;
  channelId?: unknown;
  id?: unknown;
  senderId?: unknown;
  mentionedPublicKeys?: unknown;
  notifyPublicKeys?: unknown;
}

export interface UnreadContext {
  myKey: string;
  currentChannelId: string | null;
  counted: CountedIds;
  mentionSoundOn: boolean;
  everyMessageSoundOn: boolean;
}

export type UnreadOutcome = { counted: false } | { counted: true; channelId: string; mention: boolean; sound: boolean };

const keysOf = (value: unknown): string[] | null =>
  Array.isArray(value) ? value.filter((key): key is string => typeof key === "string") : null;

export function countNewMessage(message: NewMessageFields, context: UnreadContext): UnreadOutcome {
  const { channelId, id, senderId } = message;
  if (channelId === undefined || channelId === null || channelId === "") return { counted: false };
  const channel = String(channelId);
  if (channel === context.currentChannelId || senderId === context.myKey) return { counted: false };
  // An event without an id cannot be told apart from another; it is counted as it comes.
  if (id !== undefined && id !== null && !context.counted.add(String(id))) return { counted: false };
  const mention = keysOf(message.mentionedPublicKeys)?.includes(context.myKey) ?? false;
  const notify = keysOf(message.notifyPublicKeys);
  const wanted = notify ? notify.includes(context.myKey) && (mention || context.everyMessageSoundOn) : mention;
  return { counted: true, channelId: channel, mention, sound: wanted && context.mentionSoundOn };
}
