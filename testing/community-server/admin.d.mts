// Types of the administration family's test controls (`server.admin`).
export interface AuditEntryRecord {
  id: string;
  timestamp: string;
  activityName: string;
  actor: { publicKey: string; username?: string };
  target?: { publicKey: string; username?: string };
  reason?: string;
  metadata?: Record<string, unknown>;
}

export interface AdminControls {
  record(
    activityName: string,
    actorKey: string,
    extra?: { target?: string; reason?: string; metadata?: Record<string, unknown> },
  ): void;
  auditLog(): AuditEntryRecord[];
  settings(): Record<string, unknown>;
  defaultRoleIds(): string[];
  bans(): { publicKey: string; username: string; banReason?: string; banExpiresAt?: string }[];
}
