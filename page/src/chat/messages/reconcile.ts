// Matching the user's unsent messages with confirmed ones, and merging a page of history
// into the held list.
import type { ChatMessage } from "../../core/store/appStore";

const MATCH_WINDOW_MS = 60_000;

export const isUnsent = (message: ChatMessage) => message.status === "pending" || message.status === "failed";

const typeOf = (message: ChatMessage) => message.type ?? "text";

/** Same sender, type, trimmed text (and GIF), and the confirmed one not much older. */
export function confirms(confirmed: ChatMessage, unsent: ChatMessage): boolean {
  if (confirmed.senderId !== unsent.senderId || typeOf(confirmed) !== typeOf(unsent)) return false;
  if ((confirmed.content ?? "").trim() !== (unsent.content ?? "").trim()) return false;
  if (typeOf(unsent) === "gif" && confirmed.gifUrl !== unsent.gifUrl) return false;
  const confirmedAt = Date.parse(confirmed.timestamp);
  const sentAt = Date.parse(unsent.timestamp);
  if (Number.isNaN(confirmedAt) || Number.isNaN(sentAt)) return true;
  return confirmedAt >= sentAt - MATCH_WINDOW_MS;
}

/**
 * Unsent message id → the confirmed message that stands for it. Unsent messages are taken in
 * list order, each taking the first confirmed message not yet taken.
 */
export function reconcile(unsent: readonly ChatMessage[], confirmed: readonly ChatMessage[]): Map<number, ChatMessage> {
  const taken = new Set<ChatMessage>();
  const result = new Map<number, ChatMessage>();
  for (const message of unsent) {
    if (!isUnsent(message)) continue;
    const match = confirmed.find((candidate) => !taken.has(candidate) && !isUnsent(candidate) && confirms(candidate, message));
    if (!match) continue;
    taken.add(match);
    result.set(message.id, match);
  }
  return result;
}

export interface MergeResult {
  messages: ChatMessage[];
  changed: boolean;
  /** The held list no longer overlaps the server's latest page: the cache is replaced. */
  outOfDate: boolean;
  /** Unsent id → the confirmed message that replaced it. */
  confirmations: Map<number, ChatMessage>;
}

/** The answer followed by the unsent messages it does not confirm. */
export function answerWithUnsent(answer: readonly ChatMessage[], held: readonly ChatMessage[]) {
  const unsent = held.filter(isUnsent);
  const confirmations = reconcile(unsent, answer);
  return {
    messages: [...answer, ...unsent.filter((m) => !confirmations.has(m.id))],
    confirmations,
  };
}

/** Folds the server's latest page into the held list. */
export function mergeLatest(held: readonly ChatMessage[], answer: readonly ChatMessage[]): MergeResult {
  const heldIds = new Set(held.map((m) => m.id));
  const overlaps = answer.some((m) => heldIds.has(m.id));
  if (!overlaps && answer.length > 0) {
    // Only unsent messages held: they still belong after the page, not above it.
    const { messages, confirmations } = answerWithUnsent(answer, held);
    return { messages, changed: true, outOfDate: held.some((m) => !isUnsent(m)), confirmations };
  }

  const answerById = new Map(answer.map((m) => [m.id, m]));
  const fresh = answer.filter((m) => !heldIds.has(m.id));
  const confirmations = reconcile(held, fresh);
  const used = new Set(confirmations.values());
  const messages = held.map((m) => confirmations.get(m.id) ?? answerById.get(m.id) ?? m);
  for (const m of fresh) if (!used.has(m)) messages.push(m);

  const changed =
    confirmations.size > 0 ||
    messages.length !== held.length ||
    messages.some((m, i) => m !== held[i] && JSON.stringify(m) !== JSON.stringify(held[i]));
  return { messages, changed, outOfDate: false, confirmations };
}

/** Appends a later page after the held list; held unsent messages it confirms are replaced. */
/** The page's messages that are not held; only the page is indexed, the held list is only read. */
export function notHeld(held: readonly ChatMessage[], page: readonly ChatMessage[]): ChatMessage[] {
  const onPage = new Set(page.map((m) => m.id));
  const found = new Set<number>();
  for (let i = 0; i < held.length; i += 1) if (onPage.has(held[i]!.id)) found.add(held[i]!.id);
  return found.size === 0 ? page.slice() : page.filter((m) => !found.has(m.id));
}

export function appendNewer(held: readonly ChatMessage[], page: readonly ChatMessage[]) {
  const fresh = notHeld(held, page);
  const confirmations = reconcile(held, fresh);
  const used = new Set(confirmations.values());
  const messages = held.map((m) => confirmations.get(m.id) ?? m);
  for (const m of fresh) if (!used.has(m)) messages.push(m);
  return { messages, confirmations, fresh };
}
