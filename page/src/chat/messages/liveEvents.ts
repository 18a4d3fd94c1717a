// The open channel's real-time messages: new, edited and deleted messages, reactions and typing.
import { channelKey, useAppStore, type ChatMessage, type Reaction } from "../../core/store/appStore";
import { localMessageStore, type CacheableMessage, type LocalMessageStore } from "../../core/localStore";
import type { SocketMessage } from "../../core/realtime";
import { useViewStore, viewOf } from "./channelViewStore";

export const TYPING_MS = 2_500;

export interface LiveEventDeps {
  identity: string;
  /** The identity's user name: its own TYPING is not shown. */
  username: string;
  serverUrl: string;
  channelId: string;
  localStore?: LocalMessageStore;
  /** A message mentions the user by key (the notification is the caller's). */
  onMention?: (title: string, body: string, message: ChatMessage) => void;
  now?: () => number;
}

const ENVELOPE_FIELDS = new Set(["type", "tempId", "messageType"]);

/** The message carried by a NEW_MESSAGE frame, with its `type` taken from `messageType`. */
export function messageFromFrame(frame: SocketMessage): ChatMessage {
  const message: Record<string, unknown> = {};
  for (const [name, value] of Object.entries(frame)) if (!ENVELOPE_FIELDS.has(name)) message[name] = value;
  message.type = typeof frame.messageType === "string" ? frame.messageType : "text";
  return message as ChatMessage;
}

export function createLiveEventHandler(deps: LiveEventDeps) {
  const { identity, serverUrl, channelId } = deps;
  const key = channelKey(serverUrl, channelId);
  const local = deps.localStore ?? localMessageStore;
  const now = deps.now ?? Date.now;
  const app = () => useAppStore.getState();
  const held = () => app().messageCache[key]?.messages ?? [];
  const quietly = (work: () => Promise<void>) => void work().catch(() => undefined);
  let typingTimer: ReturnType<typeof setTimeout> | null = null;

  // Frames naming another channel are not ours; frames without one are taken when the id is held.
  const forThisChannel = (frame: SocketMessage, id?: unknown) =>
    frame.channelId !== undefined && frame.channelId !== null
      ? String(frame.channelId) === channelId
      : held().some((m) => m.id === id);

  function onNewMessage(frame: SocketMessage) {
    if (!forThisChannel(frame)) return;
    const message = messageFromFrame(frame);
    if (typeof message.id !== "number") return;
    const tempId = typeof frame.tempId === "number" ? frame.tempId : Number(frame.tempId);
    // Only our own key may confirm our pending copy: a temporary id is just a time, and any
    // other sender could echo one.
    const own = message.senderId === identity;
    if (own && Number.isFinite(tempId) && held().some((m) => m.id === tempId)) {
      app().updateMessage(key, tempId, message);
      quietly(() => local.replaceCachedMessage(identity, serverUrl, channelId, tempId, message as unknown as CacheableMessage));
    } else if (own && Number.isFinite(tempId) && viewOf(key).parkedUnsent.some((m) => m.id === tempId)) {
      const view = viewOf(key);
      useViewStore.getState().patchView(key, { parkedUnsent: view.parkedUnsent.filter((m) => m.id !== tempId) });
      quietly(() => local.replaceCachedMessage(identity, serverUrl, channelId, tempId, message as unknown as CacheableMessage));
      app().incrementNewMessagesWhileAway(key);
    } else if (app().messageCache[key]?.viewingHistory) {
      app().incrementNewMessagesWhileAway(key);
    } else if (!held().some((m) => m.id === message.id)) {
      app().appendMessage(key, message);
      quietly(() => local.saveCachedMessages(identity, serverUrl, channelId, [message as unknown as CacheableMessage]));
    }
    // The message the typing line announced has arrived: the line goes with it.
    if (!own && message.senderName && viewOf(key).typingName === message.senderName) {
      if (typingTimer) clearTimeout(typingTimer);
      typingTimer = null;
      useViewStore.getState().patchView(key, { typingName: null });
    }
    if (!own && typeof message.content === "string" && message.content.includes(`@${identity}`)) {
      deps.onMention?.(`${message.senderName ?? "Someone"} mentioned you`, message.content, message);
    }
  }

  function onReaction(frame: SocketMessage) {
    const messageId = frame.messageId;
    if (typeof messageId !== "number" || !forThisChannel(frame, messageId)) return;
    if (typeof frame.emoji !== "string" || typeof frame.userPublicKey !== "string") return;
    if (frame.action !== "add" && frame.action !== "remove") return;
    app().updateMessageReaction(key, messageId, frame.emoji, frame.userPublicKey, frame.action);
    const reactions: Reaction[] | undefined = held().find((m) => m.id === messageId)?.reactions;
    if (reactions) quietly(() => local.patchCachedMessage(identity, serverUrl, channelId, messageId, { reactions }));
  }

  function onDeleted(frame: SocketMessage) {
    const id = frame.id;
    if (typeof id !== "number" || !forThisChannel(frame, id)) return;
    const deletedAt = new Date(now()).toISOString();
    app().patchMessage(key, id, { deletedAt });
    quietly(() => local.patchCachedMessage(identity, serverUrl, channelId, id, { deletedAt }));
  }

  function onEdited(frame: SocketMessage) {
    const id = frame.id;
    if (typeof id !== "number" || typeof frame.content !== "string" || !forThisChannel(frame, id)) return;
    const editedAt = typeof frame.editedAt === "string" ? frame.editedAt : new Date(now()).toISOString();
    app().patchMessage(key, id, { content: frame.content, editedAt });
    quietly(() => local.patchCachedMessage(identity, serverUrl, channelId, id, { content: frame.content as string, editedAt }));
  }

  function onTyping(frame: SocketMessage) {
    if (!forThisChannel(frame) || typeof frame.username !== "string" || frame.username === deps.username) return;
    useViewStore.getState().patchView(key, { typingName: frame.username });
    if (typingTimer) clearTimeout(typingTimer);
    typingTimer = setTimeout(() => {
      typingTimer = null;
      useViewStore.getState().patchView(key, { typingName: null });
    }, TYPING_MS);
  }

  return {
    handle(frame: SocketMessage) {
      switch (frame.type) {
        case "NEW_MESSAGE":
          return onNewMessage(frame);
        case "REACTION_UPDATED":
          return onReaction(frame);
        case "MESSAGE_DELETED":
          return onDeleted(frame);
        case "MESSAGE_EDITED":
          return onEdited(frame);
        case "TYPING":
          return onTyping(frame);
      }
    },
    dispose() {
      if (typingTimer) clearTimeout(typingTimer);
      typingTimer = null;
    },
  };
}
