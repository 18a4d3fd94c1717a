// A conversation's fold as the message list shows it, and the quoted text of a reply target.
import type { ChatMessage } from "../../core/store/appStore";
import type { DmTimelineMessage } from "./format";

export const dmRoomId = (friendKey: string) => `dm:${friendKey}`;

export interface DmNames {
  myKey: string;
  myName: string;
  friendName: string | undefined;
}

export function timelineAsMessages(timeline: readonly DmTimelineMessage[], friendKey: string, names: DmNames): ChatMessage[] {
  return timeline.map((m) => ({
    id: m.id,
    roomId: dmRoomId(friendKey),
    content: m.content,
    senderId: m.senderId,
    senderName: m.senderId === names.myKey ? names.myName : (names.friendName ?? "Unknown"),
    timestamp: m.timestamp,
    editedAt: m.editedAt,
    deletedAt: m.deletedAt,
    reactions: m.reactions,
    replyToId: m.replyToId,
    ...(m.status ? { status: m.status } : {}),
    localEditHistory: m.previousVersions,
    actionsUnavailable: m.ref === undefined,
    dmRef: m.ref,
  }));
}

export interface ReplyTarget {
  id: number;
  ref: string;
  senderName: string;
  content: string;
}

export const QUOTE_LIMIT = 120;

export const quoteOf = (text: string) => text.replace(/\s+/g, " ").trim().slice(0, QUOTE_LIMIT);

/** Key of a pending reaction toggle: the entry's reference and the emoji. */
export const toggleKey = (ref: string, emoji: string) => `${ref}\u0000${emoji}`;
