// Types of the friends family's test controls (`server.friends`).
export declare const DM_PAGE_SIZE: number;

export interface RelayEntry {
  id: number;
  senderId: string;
  recipientId: string;
  timestamp: string;
  signature: string;
  content: string;
}

export interface FriendsControls {
  befriend(a: string, b: string): string;
  areFriends(a: string, b: string): boolean;
  relayed(): RelayEntry[];
  openRequests(): { id: string; requesterId: string; recipientId: string; createdAt: string }[];
  blockedBy(key: string): string[];
  setActivityServerEnabled(flag: boolean): void;
  activityOf(key: string): Record<string, { category: string; name: string; since: number }> | null;
}
