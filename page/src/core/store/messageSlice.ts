// Channel messages by channel key ("<server URL>::<channel id>") and the read state.
import { dropKey, mapOne, merged, putKey, type Slice } from "./sliceTools";
import type { ChannelMessages, ChatMessage, PendingJump, ReadStateEntry, Reaction } from "./types";

export const channelKey = (serverUrl: string, channelId: string) => `${serverUrl}::${channelId}`;

export interface MessageSlice {
  messageCache: Record<string, ChannelMessages>;
  readState: Record<string, Record<string, ReadStateEntry>>;
  pendingJump: PendingJump | null;

  setChannelMessages(key: string, messages: ChatMessage[]): void;
  replaceChannelMessages(key: string, messages: ChatMessage[]): void;
  appendMessage(key: string, message: ChatMessage): void;
  updateMessage(key: string, id: number, message: ChatMessage): void;
  patchMessage(key: string, id: number, fields: Partial<ChatMessage>): void;
  setViewingHistory(key: string, viewing: boolean): void;
  incrementNewMessagesWhileAway(key: string): void;
  updateMessageReaction(key: string, messageId: number, emoji: string, userKey: string, action: "add" | "remove"): void;
  initChannel(key: string): void;
  dropChannelState(server: string, channelId: string): void;
  setReadState(server: string, map: Record<string, ReadStateEntry>): void;
  markChannelRead(server: string, channelId: string): void;
  incrementUnread(server: string, channelId: string, isMention: boolean): void;
  setPendingJump(jump: PendingJump | null): void;
}

const hasLocalAttachments = (message: ChatMessage | undefined) =>
  Array.isArray(message?.localAttachments) && message.localAttachments.length > 0;

export function reactionsAfter(
  reactions: Reaction[],
  emoji: string,
  userKey: string,
  action: "add" | "remove",
): Reaction[] {
  const index = reactions.findIndex((reaction) => reaction.emoji === emoji);
  if (action === "add") {
    if (index < 0) return [...reactions, { emoji, count: 1, users: [userKey] }];
    const reaction = reactions[index]!;
    if (reaction.users.includes(userKey)) return reactions;
    const next = reactions.slice();
    next[index] = { ...reaction, count: reaction.count + 1, users: [...reaction.users, userKey] };
    return next;
  }
  if (index < 0 || !reactions[index]!.users.includes(userKey)) return reactions;
  const reaction = reactions[index]!;
  const next = reactions.slice();
  next[index] = { ...reaction, count: reaction.count - 1, users: reaction.users.filter((user) => user !== userKey) };
  return next.filter((r) => r.count > 0);
}

export const createMessageSlice: Slice<MessageSlice> = (set) => {
  const patchEntry = (key: string, update: (entry: ChannelMessages | undefined) => ChannelMessages | undefined) =>
    set((s) => {
      const entry = s.messageCache[key];
      const next = update(entry);
      if (next === entry || next === undefined) return s;
      return { messageCache: { ...s.messageCache, [key]: next } };
    });

  const patchMessages = (key: string, update: (messages: ChatMessage[]) => ChatMessage[]) =>
    patchEntry(key, (entry) => {
      if (!entry) return entry;
      const messages = update(entry.messages);
      return messages === entry.messages ? entry : { ...entry, messages };
    });

  const freshEntry = (lastFetched: number): ChannelMessages => ({
    messages: [],
    lastFetched,
    viewingHistory: false,
    newMessagesWhileAway: 0,
  });

  const patchRead = (server: string, channelId: string, update: (entry: ReadStateEntry | undefined) => ReadStateEntry) =>
    set((s) => {
      const serverState = s.readState[server] ?? {};
      const old = serverState[channelId];
      const next = update(old);
      if (old && old.unread === next.unread && old.mentionCount === next.mentionCount) return s;
      return { readState: { ...s.readState, [server]: { ...serverState, [channelId]: next } } };
    });

  return {
    messageCache: {},
    readState: {},
    pendingJump: null,

    setChannelMessages: (key, messages) =>
      patchEntry(key, (entry) => ({ ...(entry ?? freshEntry(0)), messages, lastFetched: Date.now() })),
    replaceChannelMessages: (key, messages) =>
      patchEntry(key, (entry) => (entry?.messages === messages ? entry : { ...(entry ?? freshEntry(Date.now())), messages })),
    appendMessage: (key, message) =>
      patchEntry(key, (entry) => {
        const base = entry ?? freshEntry(Date.now());
        return { ...base, messages: [...base.messages, message] };
      }),
    updateMessage: (key, id, message) =>
      patchMessages(key, (messages) => {
        const old = messages.find((m) => m.id === id);
        if (!old) return messages;
        if (hasLocalAttachments(old)) {
          return [...messages.filter((m) => m.id !== id && m.id !== message.id), message];
        }
        return mapOne(messages, (m) => m.id === id, () => message);
      }),
    patchMessage: (key, id, fields) =>
      patchMessages(key, (messages) => mapOne(messages, (m) => m.id === id, (m) => merged(m, fields))),
    setViewingHistory: (key, viewing) =>
      patchEntry(key, (entry) => {
        const base = entry ?? freshEntry(0);
        const away = viewing ? (base.newMessagesWhileAway ?? 0) : 0;
        if (entry && (entry.viewingHistory ?? false) === viewing && (entry.newMessagesWhileAway ?? 0) === away) return entry;
        return { ...base, viewingHistory: viewing, newMessagesWhileAway: away };
      }),
    incrementNewMessagesWhileAway: (key) =>
      patchEntry(key, (entry) => entry && { ...entry, newMessagesWhileAway: (entry.newMessagesWhileAway ?? 0) + 1 }),
    updateMessageReaction: (key, messageId, emoji, userKey, action) =>
      patchMessages(key, (messages) =>
        mapOne(
          messages,
          (m) => m.id === messageId,
          (m) => {
            const reactions = m.reactions ?? [];
            const next = reactionsAfter(reactions, emoji, userKey, action);
            return next === reactions ? m : { ...m, reactions: next };
          },
        ),
      ),
    initChannel: (key) => patchEntry(key, (entry) => entry ?? freshEntry(0)),
    dropChannelState: (server, channelId) =>
      set((s) => {
        const messageCache = dropKey(s.messageCache, channelKey(server, channelId));
        const serverRead = s.readState[server];
        const readState =
          serverRead && Object.hasOwn(serverRead, channelId)
            ? putKey(s.readState, server, dropKey(serverRead, channelId))
            : s.readState;
        if (messageCache === s.messageCache && readState === s.readState) return s;
        return { messageCache, readState };
      }),

    setReadState: (server, map) =>
      set((s) => (s.readState[server] === map ? s : { readState: { ...s.readState, [server]: map } })),
    markChannelRead: (server, channelId) => patchRead(server, channelId, () => ({ unread: false, mentionCount: 0 })),
    incrementUnread: (server, channelId, isMention) =>
      patchRead(server, channelId, (old) => ({
        unread: true,
        mentionCount: (old?.mentionCount ?? 0) + (isMention ? 1 : 0),
      })),
    setPendingJump: (pendingJump) => set((s) => (s.pendingJump === pendingJump ? s : { pendingJump })),
  };
};
