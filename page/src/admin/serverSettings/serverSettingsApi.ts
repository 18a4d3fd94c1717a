// GET and PATCH /server-settings, the change history, and the roles new members get.
import { adminRead, adminWrite, type ReadOutcome, type WriteOutcome } from "../adminRequest";

export interface ServerSettings {
  serverVersion?: string;
  gifApiKeySet: boolean;
  notifyAllMessagesDefault: boolean;
  activityEnabled: boolean;
  retainRolesOnRejoin: boolean;
  showDeletedMessages: boolean;
  dmsDisabled: boolean;
  serverMessagesChannelId: string | null;
  eventsChannelId: string | null;
  botsEnabled: boolean;
}

/** What one PATCH may carry: exactly one writable key. */
export type SettingsPatch =
  | { gifApiKey: string }
  | { notifyAllMessagesDefault: boolean }
  | { activityEnabled: boolean }
  | { retainRolesOnRejoin: boolean }
  | { showDeletedMessages: boolean }
  | { dmsDisabled: boolean }
  | { serverMessagesChannelId: string | null }
  | { eventsChannelId: string | null }
  | { botsEnabled: boolean };

export interface SettingHistoryEntry {
  id: string;
  key: string;
  to: string;
  actorUsername?: string;
  actorPublicKey: string;
  timestamp: string;
}

const channelId = (value: unknown): string | null =>
  typeof value === "string" && value ? value : typeof value === "number" ? String(value) : null;

// An absent boolean reads as false.
export function normalizeServerSettings(value: unknown): ServerSettings {
  const raw = (typeof value === "object" && value !== null ? value : {}) as Record<string, unknown>;
  const flag = (key: string) => raw[key] === true;
  return {
    ...(typeof raw.serverVersion === "string" ? { serverVersion: raw.serverVersion } : {}),
    gifApiKeySet: flag("gifApiKeySet"),
    notifyAllMessagesDefault: flag("notifyAllMessagesDefault"),
    activityEnabled: flag("activityEnabled"),
    retainRolesOnRejoin: flag("retainRolesOnRejoin"),
    showDeletedMessages: flag("showDeletedMessages"),
    dmsDisabled: flag("dmsDisabled"),
    serverMessagesChannelId: channelId(raw.serverMessagesChannelId),
    eventsChannelId: channelId(raw.eventsChannelId),
    botsEnabled: flag("botsEnabled"),
  };
}

function historyEntries(value: unknown): SettingHistoryEntry[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((item) => {
    if (typeof item !== "object" || item === null) return [];
    const raw = item as Record<string, unknown>;
    if (typeof raw.key !== "string") return [];
    return [
      {
        id: String(raw.id ?? ""),
        key: raw.key,
        to: typeof raw.to === "string" ? raw.to : raw.to == null ? "" : String(raw.to),
        ...(typeof raw.actorUsername === "string" ? { actorUsername: raw.actorUsername } : {}),
        actorPublicKey: typeof raw.actorPublicKey === "string" ? raw.actorPublicKey : "",
        timestamp: typeof raw.timestamp === "string" ? raw.timestamp : String(raw.timestamp ?? ""),
      },
    ];
  });
}

export const serverSettingsApi = {
  async get(serverUrl: string): Promise<ServerSettings | null> {
    const answer = await adminRead(serverUrl, "/server-settings");
    return answer.ok ? normalizeServerSettings(answer.body) : null;
  },
  patch: (serverUrl: string, patch: SettingsPatch): Promise<WriteOutcome> =>
    adminWrite(serverUrl, "PATCH", "/server-settings", patch),
  async history(serverUrl: string): Promise<SettingHistoryEntry[] | null> {
    const answer = await adminRead(serverUrl, "/server-settings/history");
    return answer.ok ? historyEntries(answer.body) : null;
  },
  async defaultRoles(serverUrl: string): Promise<string[] | null> {
    const answer: ReadOutcome = await adminRead(serverUrl, "/server-settings/default-roles");
    if (!answer.ok) return null;
    const ids = (answer.body as { roleIds?: unknown } | null)?.roleIds;
    return Array.isArray(ids) ? ids.filter((id): id is string => typeof id === "string") : [];
  },
  saveDefaultRoles: (serverUrl: string, roleIds: string[]): Promise<WriteOutcome> =>
    adminWrite(serverUrl, "PUT", "/server-settings/default-roles", { roleIds }),
};
