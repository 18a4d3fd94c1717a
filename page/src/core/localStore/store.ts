import type { CacheableMessage, MessagePatch, NewOutboxEntry, OutboxEntry, StoredMessage } from "./types";

/** Every operation takes the identity's public key first: it selects the file or the records. */
export interface LocalMessageStore {
  loadCachedMessages(identity: string, server: string, channel: string): Promise<StoredMessage[]>;
  saveCachedMessages(identity: string, server: string, channel: string, messages: CacheableMessage[]): Promise<void>;
  replaceCachedMessage(
    identity: string,
    server: string,
    channel: string,
    oldId: number,
    message: CacheableMessage,
  ): Promise<void>;
  patchCachedMessage(identity: string, server: string, channel: string, id: number, patch: MessagePatch): Promise<void>;
  clearChannelCache(identity: string, server: string, channel: string): Promise<void>;
  putOutboxEntry(identity: string, entry: NewOutboxEntry): Promise<void>;
  listOutbox(identity: string, server: string): Promise<OutboxEntry[]>;
  deleteOutboxEntry(identity: string, localId: string | number): Promise<void>;
  bumpOutboxAttempt(identity: string, localId: string | number, errorText: string): Promise<void>;
}
