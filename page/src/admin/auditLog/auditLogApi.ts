// GET /history, newest first, in pages; `before` continues after the last row shown.
import { adminRead } from "../adminRequest";
import { toAuditEntry, type AuditEntry } from "./auditLogText";

export const AUDIT_PAGE_SIZE = 50;

export type AuditPage = { ok: true; entries: AuditEntry[] } | { ok: false; forbidden: boolean };

export const auditLogApi = {
  async page(serverUrl: string, before?: string): Promise<AuditPage> {
    const path = before === undefined ? "/history" : `/history?before=${encodeURIComponent(before)}`;
    const answer = await adminRead(serverUrl, path);
    if (!answer.ok) return { ok: false, forbidden: answer.status === 403 };
    if (!Array.isArray(answer.body)) return { ok: false, forbidden: false };
    return { ok: true, entries: answer.body.map(toAuditEntry).filter((e): e is AuditEntry => e !== null) };
  },
};
