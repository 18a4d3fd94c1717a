// What every row of one message view shares: the server, its members, roles, bots and custom
// emoji, and the actions that open cards and viewers. A direct-message conversation gives its
// own people and turns the server-only parts off.
import { createContext, useContext } from "react";
import type { ChatMessage, CustomEmoji, Member } from "../../core/store/appStore";
import type { NamedBot, NamedRole } from "./content/tokenize";

export interface BotInfo extends NamedBot {
  avatarUrl?: string | null;
}

export interface MessageRenderContextValue {
  serverUrl: string;
  /** The user's own public key. */
  selfKey: string;
  directMessage: boolean;
  members: ReadonlyMap<string, Member>;
  roles: readonly NamedRole[];
  bots: readonly BotInfo[];
  customEmoji: ReadonlyMap<string, CustomEmoji>;
  openBot?: (botId: string) => void;
  openWebhook?: (webhookId: string) => void;
  openImage?: (address: string, shownAs?: string) => void;
  /** Takes over a row's reaction, edit and delete from the server calls (direct messages). */
  rowActions?: RowActions;
}

export interface RowActions {
  react(message: ChatMessage, emoji: string): void;
  /** The trimmed text of an edit; the handler ends editing when it is done. */
  save(message: ChatMessage, text: string, endEditing: () => void): void;
  remove(message: ChatMessage): void;
}

export const EMPTY_RENDER_CONTEXT: MessageRenderContextValue = {
  serverUrl: "",
  selfKey: "",
  directMessage: false,
  members: new Map(),
  roles: [],
  bots: [],
  customEmoji: new Map(),
};

export const MessageRenderContext = createContext<MessageRenderContextValue>(EMPTY_RENDER_CONTEXT);

export const useMessageRender = () => useContext(MessageRenderContext);

/** Nickname, else user name, else the key's first 8 characters. */
export function memberLabel(members: ReadonlyMap<string, Member>, key: string): string {
  const member = members.get(key);
  return member?.nickname || member?.username || key.slice(0, 8);
}

/** A custom emoji's picture address: absolute, or a path under the server. */
export function emojiAddress(serverUrl: string, emoji: CustomEmoji): string {
  return /^https?:\/\//i.test(emoji.url) ? emoji.url : `${serverUrl.replace(/\/+$/, "")}${emoji.url.startsWith("/") ? "" : "/"}${emoji.url}`;
}
