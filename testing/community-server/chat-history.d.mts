// Types of the history family's test controls (`server.history`).
import type { StoredChatMessage } from "./chat-send.mjs";

export declare const PAGE_SIZE: number;

export interface OembedAnswer {
  title: string;
  author_name?: string;
  thumbnail_url?: string;
}

export interface HistoryControls {
  seed(
    channelId: string,
    count: number,
    options?: { senderId?: string; senderName?: string; endAt?: number; stepMs?: number; content?: (n: number) => string },
  ): StoredChatMessage[];
  post(channelId: string, fields: Partial<StoredChatMessage> & { senderId: string }): StoredChatMessage;
  edit(id: number, content: string): StoredChatMessage;
  remove(id: number): void;
  react(id: number, publicKey: string, emoji: string): void;
  messages(channelId: string): StoredChatMessage[];
  addMedia(name: string, type: string, data: Uint8Array | string): string;
  addRemotePicture(address: string, type: string, data: Uint8Array | string): void;
  setOembed(service: "youtube" | "spotify", address: string, info: OembedAnswer | null): void;
  setOembedDelay(ms: number): void;
  oembedRequests(): { service: string; url: string }[];
}
