// Types of the administration family's test controls (`server.adminExtra`).
export interface AuditPersonRecord {
  username?: string;
  publicKey: string;
}

export interface AuditRecord {
  id: string;
  timestamp: string;
  activityName: string;
  actor: AuditPersonRecord;
  target?: AuditPersonRecord;
  reason?: string;
  metadata?: Record<string, unknown>;
}

export interface LogMediaRecord {
  id: string;
  url: string;
  mimeType: string;
  sizeBytes: number;
  uploaderKey: string;
  createdAt: string;
}

export interface AdminExtraControls {
  audit: { entries: AuditRecord[] };
  events: { id: string; title: string; description: string; startsAt: number; channelId: string; createdBy: string }[];
  webhooks: { id: string; displayName: string; channelId: string; provider: string; lastUsedAt: string | null }[];
  bots: { id: string; name: string; enabled: boolean; grants: { channelId: string; level: string; includesEarlierHistory: boolean }[] }[];
  record(entry: Omit<AuditRecord, "id" | "timestamp">): AuditRecord;
  addMedia(row: Omit<LogMediaRecord, "id" | "createdAt"> & { createdAt?: string }): LogMediaRecord;
}
