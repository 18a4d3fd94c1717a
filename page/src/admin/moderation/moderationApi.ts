// The moderation requests. The server enforces each one; the page mirrors accepted ones.
import { adminRead, adminWrite, type WriteOutcome } from "../adminRequest";
import { useAppStore } from "../../core/store/appStore";
import { DIRECT_ACTIONS, type BanType, type DirectActionKey } from "./moderationActions";

export interface BanRecord {
  publicKey: string;
  username: string;
  banReason?: string;
  banExpiresAt?: string;
}

interface Timed {
  reason?: string;
  banType: BanType;
  banUntil?: string;
}

function toBans(value: unknown): BanRecord[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((item) => {
    if (typeof item !== "object" || item === null) return [];
    const raw = item as Record<string, unknown>;
    if (typeof raw.publicKey !== "string") return [];
    return [
      {
        publicKey: raw.publicKey,
        username: typeof raw.username === "string" ? raw.username : raw.publicKey,
        ...(typeof raw.banReason === "string" && raw.banReason ? { banReason: raw.banReason } : {}),
        ...(typeof raw.banExpiresAt === "string" && raw.banExpiresAt ? { banExpiresAt: raw.banExpiresAt } : {}),
      },
    ];
  });
}

export const moderationApi = {
  kick: (serverUrl: string, targetPublicKey: string, body: { reason?: string }): Promise<WriteOutcome> =>
    adminWrite(serverUrl, "POST", "/admin/kick", { targetPublicKey, ...body }),
  ban: (serverUrl: string, targetPublicKey: string, body: Timed): Promise<WriteOutcome> =>
    adminWrite(serverUrl, "POST", "/admin/ban", { targetPublicKey, ...body }),
  /** The bans, or null when the viewer may not see them (or the request failed). */
  async bans(serverUrl: string): Promise<BanRecord[] | null> {
    const answer = await adminRead(serverUrl, "/admin/bans");
    return answer.ok ? toBans(answer.body) : null;
  },
  unban: (serverUrl: string, targetPublicKey: string): Promise<WriteOutcome> =>
    adminWrite(serverUrl, "POST", "/admin/unban", { targetPublicKey }),
  voiceKick: (serverUrl: string, targetPublicKey: string, body: { reason?: string }): Promise<WriteOutcome> =>
    adminWrite(serverUrl, "POST", "/moderation/voice-kick", { targetPublicKey, ...body }),
  timed: (serverUrl: string, path: string, targetPublicKey: string, body: Timed): Promise<WriteOutcome> =>
    adminWrite(serverUrl, "POST", path, { targetPublicKey, ...body }),
};

/** A dialog-less action; failures change nothing and show nothing. */
export async function postModerationAction(serverUrl: string, targetPublicKey: string, key: DirectActionKey): Promise<boolean> {
  const { path, patch } = DIRECT_ACTIONS[key];
  const outcome = await adminWrite(serverUrl, "POST", path, { targetPublicKey });
  if (outcome.ok) useAppStore.getState().patchMemberModeration(serverUrl, targetPublicKey, patch);
  return outcome.ok;
}
