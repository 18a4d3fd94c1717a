// Entries as they may be cached: no padding, and nothing left of a deleted message's text,
// its edits or the reactions to it. The deletion itself stays so the message still folds
// as deleted.
import type { DmEntry } from "../../../core/store/appStore";
import { DM_PREFIX, SCRUBBED_DM_CONTENT, decodeDmContent } from "./dmPayload";
import { buildDmTimeline } from "./dmTimeline";

const trimPadding = (content: string) => (content.startsWith(DM_PREFIX) ? content.replace(/ +$/, "") : content);

function emptiedMessage(content: string): string {
  const payload = decodeDmContent(content);
  if (payload?.t !== "msg" || payload.from === undefined) return "";
  const emptied = payload.reply === undefined
    ? { t: "msg", body: "", from: payload.from }
    : { t: "msg", body: "", reply: payload.reply, from: payload.from };
  return DM_PREFIX + JSON.stringify(emptied);
}

function cleanedContent(entry: DmEntry, deletedRefs: ReadonlySet<string>): string {
  const content = trimPadding(entry.content);
  if (deletedRefs.size === 0) return content;
  const payload = decodeDmContent(content);
  if (!payload) return content;
  if (payload.t === "msg") {
    return entry.ref !== undefined && deletedRefs.has(entry.ref) ? emptiedMessage(content) : content;
  }
  if ((payload.t === "edit" || payload.t === "react") && deletedRefs.has(payload.ref)) return SCRUBBED_DM_CONTENT;
  return content;
}

export function storableDmEntries(entries: readonly DmEntry[]): DmEntry[] {
  const deletedRefs = new Set<string>();
  for (const message of buildDmTimeline(entries)) {
    if (message.deletedAt !== null && message.ref !== undefined) deletedRefs.add(message.ref);
  }
  return entries.map((entry) => {
    const content = cleanedContent(entry, deletedRefs);
    return content === entry.content ? entry : { ...entry, content };
  });
}
