// Records the page-wide store holds. Their fields come from the screens that load them;
// members beyond those listed are kept as the server sent them.

export interface Reaction {
  emoji: string;
  count: number;
  users: string[];
}

export interface LocalAttachment {
  uri: string;
  kind: "image" | "video";
}

export interface ChatMessage {
  id: number;
  channelId?: string;
  roomId?: string;
  content: string;
  senderId: string;
  senderName?: string;
  timestamp: string;
  editedAt?: string | null;
  deletedAt?: string | null;
  reactions?: Reaction[];
  type?: "text" | "gif";
  replyToId?: number | null;
  status?: "pending" | "failed";
  localAttachments?: LocalAttachment[];
  [field: string]: unknown;
}

export interface ChannelMessages {
  messages: ChatMessage[];
  lastFetched: number;
  viewingHistory?: boolean;
  newMessagesWhileAway?: number;
}

export interface Channel {
  id: string;
  name: string;
  type: "text" | "voice" | "canvas" | "embed" | "watch";
  position: number;
  groupId?: string | null;
  access?: "full" | "react" | "view";
  visibility?: "public" | "private";
  description?: string;
  createdBy?: string;
  [field: string]: unknown;
}

export interface ChannelGroup {
  id: string;
  name: string;
  position: number;
}

export interface VoiceMuteState {
  muted: boolean;
  deafened: boolean;
}

export interface ServerCache {
  channels?: Channel[];
  channelGroups?: ChannelGroup[];
  voiceParticipants?: Record<string, string[]>;
  voiceMuteState?: Record<string, VoiceMuteState>;
  gifEnabled?: boolean;
  showDeletedMessages?: boolean;
}

export interface MemberRole {
  id: string;
  name: string;
  color?: string;
}

export interface MemberModeration {
  voiceBanned: boolean;
  chatBanned: boolean;
  timedOut: boolean;
  timeoutUntil: string | null;
  serverMuted: boolean;
  serverDeafened: boolean;
}

export interface Member extends Partial<MemberModeration> {
  username: string;
  publicKey: string;
  status?: string;
  avatarUrl?: string;
  role?: string;
  joinedAt?: string;
  nickname?: string | null;
  customRoles?: MemberRole[];
  [field: string]: unknown;
}

export type RoleDisplay = "none" | "hoist" | "cosmetic";

export interface Role {
  id: string;
  name: string;
  color?: string;
  isBuiltIn?: boolean;
  display?: RoleDisplay;
}

export type MyRole = "owner" | "admin" | "member";

export interface Friend {
  publicKey: string;
  username: string;
  pfp: string;
  encryptionPublicKey: string;
  relayServerUrl: string;
  since: string;
  safetyNumberVerified: boolean;
  crossServerKeyMismatch: boolean;
}

export interface FriendRequest {
  id: string;
  requesterId: string;
  requesterUsername: string;
  requesterPfp: string;
  requesterEncryptionPublicKey: string;
  createdAt: string;
  serverUrl: string;
}

export interface OutgoingFriendRequest {
  id: string;
  recipientId: string;
  recipientUsername: string;
  recipientPfp: string;
  recipientEncryptionPublicKey: string;
  createdAt: string;
  serverUrl: string;
}

export interface DmEntry {
  id: number;
  senderId: string;
  recipientId: string;
  content: string;
  timestamp: string;
  signature: string;
  ref?: string;
  status?: "pending" | "failed";
}

export interface DmConversation {
  messages: DmEntry[];
  lastFetched: number;
}

export interface CustomEmoji {
  id: string;
  name: string;
  url: string;
}

export interface CustomEmojiSet {
  version: number | string;
  list: CustomEmoji[];
}

export interface ReadStateEntry {
  unread: boolean;
  mentionCount: number;
}

export interface ServerUpdateStatus {
  updating: boolean;
  doneVersion: string | null;
}

export interface VoiceConnection {
  serverUrl: string;
  channelId: string;
}

export interface PendingJump {
  serverUrl: string;
  channelId: string;
  messageId: number;
}

// A navigation request from a notification; the main screen resolves it.
export interface NavigationRequest {
  kind: "dms" | "dm" | "server" | "channel";
  at: number;
  serverUrl?: string;
  channelId?: string;
  messageId?: number;
  friendPublicKey?: string;
  [field: string]: unknown;
}

export interface ServerEntryLike {
  url: string;
}
