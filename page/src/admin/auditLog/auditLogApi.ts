// GET /history, newest first, in pages; the cursor continues after the last row shown.
import { adminRead } from "../adminRequest";
import { addCursor, type PageCursor } from "../pageCursor";
import { toAuditEntry, type AuditEntry } from "./auditLogText";

export const AUDIT_PAGE_SIZE = 50;

export type AuditPage = { ok: true; entries: AuditEntry[] } | { ok: false; forbidden: boolean };

export const auditLogApi = {
  async page(serverUrl: string, cursor?: PageCursor): Promise<AuditPage> {
    const query = addCursor(new URLSearchParams(), cursor).toString();
    const path = query ? `/history?${query}` : "/history";
    const answer = await adminRead(serverUrl, path);
    if (!answer.ok) return { ok: false, forbidden: answer.status === 403 };
    if (!Array.isArray(answer.body)) return { ok: false, forbidden: false };
    return { ok: true, entries: answer.body.map(toAuditEntry).filter((e): e is AuditEntry => e !== null) };
  },
};
