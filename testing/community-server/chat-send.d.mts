// Types of the send family's test controls (`server.send`).
export declare const MAX_UPLOAD_BYTES: number;

export interface StoredChatMessage {
  id: number;
  channelId: string;
  content: string;
  senderId: string;
  senderName: string;
  timestamp: string;
  type: "text" | "gif";
  replyToId: number | null;
  [field: string]: unknown;
}

export interface SendControls {
  stored(): StoredChatMessage[];
  countByTempId(senderKey: string, tempId: number): number;
  upload(name: string): { type: string; data: Buffer; owner: string; originalName: string } | null;
  uploadCount(): number;
}
