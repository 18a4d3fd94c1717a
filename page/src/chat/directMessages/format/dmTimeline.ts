// A conversation is the fold of its stored entries (one per action) into messages with
// their edits, reactions, deletions and replies.
import type { DmEntry } from "../../../core/store/appStore";
import { countedDmPayload, type DmDeletePayload, type DmEditPayload, type DmReactPayload } from "./dmPayload";

export interface DmReaction {
  emoji: string;
  count: number;
  users: string[];
}

export interface DmPreviousVersion {
  content: string;
  editedAt: string;
}

export interface DmTimelineMessage {
  id: number;
  ref?: string;
  senderId: string;
  timestamp: string;
  content: string;
  status?: DmEntry["status"];
  editedAt: string | null;
  deletedAt: string | null;
  reactions: DmReaction[];
  replyToId: number | null;
  replyToRef?: string;
  previousVersions: DmPreviousVersion[];
}

type Action = { entry: DmEntry; payload: DmReactPayload | DmEditPayload | DmDeletePayload };

interface Edit {
  at: number;
  id: number;
  body: string;
  timestamp: string;
}

interface ReactionState {
  ref: string;
  user: string;
  emoji: string;
  on: boolean;
  at: number;
  id: number;
}

// Relay entries by ascending id, then local ones from -1 downwards.
function walkOrder(a: DmEntry, b: DmEntry): number {
  const aLocal = a.id < 0;
  const bLocal = b.id < 0;
  if (aLocal !== bLocal) return aLocal ? 1 : -1;
  return aLocal ? b.id - a.id : a.id - b.id;
}

function newMessage(entry: DmEntry, body: string, reply: string | undefined): DmTimelineMessage {
  const message: DmTimelineMessage = {
    id: entry.id,
    senderId: entry.senderId,
    timestamp: entry.timestamp,
    content: body,
    editedAt: null,
    deletedAt: null,
    reactions: [],
    replyToId: null,
    previousVersions: [],
  };
  if (entry.ref !== undefined) message.ref = entry.ref;
  if (entry.status !== undefined) message.status = entry.status;
  if (reply !== undefined) message.replyToRef = reply;
  return message;
}

function applyEdits(message: DmTimelineMessage, edits: Edit[]): void {
  edits.sort((a, b) => a.at - b.at || a.id - b.id);
  const last = edits[edits.length - 1];
  const older = edits.slice(0, -1).reverse();
  message.previousVersions = [
    ...older.map((edit) => ({ content: edit.body, editedAt: edit.timestamp })),
    { content: message.content, editedAt: message.timestamp },
  ];
  message.content = last.body;
  message.editedAt = last.timestamp;
}

export function buildDmTimeline(entries: readonly DmEntry[]): DmTimelineMessage[] {
  const messages: DmTimelineMessage[] = [];
  const byRef = new Map<string, DmTimelineMessage>();
  const actions: Action[] = [];
  const seenIds = new Set<number>();
  const seenRefs = new Set<string>();

  for (const entry of [...entries].sort(walkOrder)) {
    const payload = countedDmPayload(entry.content, entry.senderId);
    if (!payload || seenIds.has(entry.id)) continue;
    if (entry.ref !== undefined && seenRefs.has(entry.ref)) continue;
    seenIds.add(entry.id);
    if (entry.ref !== undefined) seenRefs.add(entry.ref);
    if (payload.t === "msg") {
      const message = newMessage(entry, payload.body, payload.reply);
      messages.push(message);
      if (entry.ref !== undefined) byRef.set(entry.ref, message);
    } else {
      actions.push({ entry, payload });
    }
  }

  const edits = new Map<DmTimelineMessage, Edit[]>();
  const reactions = new Map<string, ReactionState>();
  for (const { entry, payload } of actions) {
    const message = byRef.get(payload.ref);
    if (!message) continue;
    if (payload.t === "react") {
      const key = `${payload.ref}\u0000${entry.senderId}\u0000${payload.e}`;
      const known = reactions.get(key);
      if (!known || payload.at > known.at || (payload.at === known.at && entry.id > known.id)) {
        // Map order keeps the place of the triple's first appearance.
        reactions.set(key, { ref: payload.ref, user: entry.senderId, emoji: payload.e, on: payload.on, at: payload.at, id: entry.id });
      }
      continue;
    }
    if (entry.senderId !== message.senderId) continue;
    if (payload.t === "del") {
      message.deletedAt ??= entry.timestamp;
    } else {
      const list = edits.get(message) ?? [];
      list.push({ at: payload.at, id: entry.id, body: payload.body, timestamp: entry.timestamp });
      edits.set(message, list);
    }
  }

  for (const [message, list] of edits) applyEdits(message, list);

  for (const state of reactions.values()) {
    if (!state.on) continue;
    const message = byRef.get(state.ref)!;
    let reaction = message.reactions.find((candidate) => candidate.emoji === state.emoji);
    if (!reaction) {
      reaction = { emoji: state.emoji, count: 0, users: [] };
      message.reactions.push(reaction);
    }
    reaction.users.push(state.user);
    reaction.count++;
  }

  for (const message of messages) {
    if (message.deletedAt !== null) {
      message.content = "";
      message.editedAt = null;
      message.previousVersions = [];
      message.reactions = [];
    }
    if (message.replyToRef !== undefined) message.replyToId = byRef.get(message.replyToRef)?.id ?? 0;
  }
  return messages;
}

export function hasReacted(message: DmTimelineMessage, userKey: string, emoji: string): boolean {
  return message.reactions.some((reaction) => reaction.emoji === emoji && reaction.users.includes(userKey));
}
