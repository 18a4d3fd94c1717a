// A channel's messages: shown from the local message store first, then kept in step with the
// server's history (latest page, older and newer pages, a page around one message) without
// ever losing the user's unsent messages.
import { channelKey, useAppStore, type ChatMessage } from "../../core/store/appStore";
import { localMessageStore, type LocalMessageStore, type CacheableMessage } from "../../core/localStore";
import { fetchHistory as defaultFetchHistory, PAGE_SIZE, type FetchHistory } from "./historyApi";
import { answerWithUnsent, appendNewer, isUnsent, mergeLatest, notHeld, reconcile } from "./reconcile";
import { useViewStore, viewOf } from "./channelViewStore";

export const HIGHLIGHT_MS = 1_500;
export const OPEN_AT_WAIT_MS = 8_000;
const JUMP_OLDER_TRIES = 3;

export interface ChannelDeps {
  /** The identity's public key: it selects the local message store. */
  identity: string;
  serverUrl: string;
  channelId: string;
  fetchHistory?: FetchHistory;
  localStore?: LocalMessageStore;
  /** True while the send path is posting this temporary id right now. */
  isSending?: (localId: number) => boolean;
}

export interface ChannelController {
  readonly key: string;
  open(): Promise<void>;
  refresh(): Promise<void>;
  settleStalePending(): Promise<void>;
  fetchOlderMessages(): Promise<void>;
  fetchNewerMessages(): Promise<void>;
  returnToPresent(): Promise<void>;
  /** With `target`, the found message becomes the scroll target together with the new list. */
  openAround(messageId: number, options?: { target?: boolean }): Promise<boolean>;
  jumpToMessage(messageId: number): Promise<boolean>;
  openAtMessage(messageId: number): Promise<boolean>;
}

const asCacheable = (messages: readonly ChatMessage[]) => messages as unknown as CacheableMessage[];

export function createChannelController(deps: ChannelDeps): ChannelController {
  const { identity, serverUrl, channelId } = deps;
  const key = channelKey(serverUrl, channelId);
  const fetchHistory = deps.fetchHistory ?? defaultFetchHistory;
  const local = deps.localStore ?? localMessageStore;
  const isSending = deps.isSending ?? (() => false);
  const app = () => useAppStore.getState();
  const messages = () => app().messageCache[key]?.messages ?? [];
  const viewingHistory = () => app().messageCache[key]?.viewingHistory === true;
  const patchView = (fields: Parameters<ReturnType<typeof useViewStore.getState>["patchView"]>[1]) =>
    useViewStore.getState().patchView(key, fields);
  const holds = (id: number) => messages().some((m) => m.id === id);

  // The cache is a convenience: a failing store never stops the view.
  const quietly = async (work: () => Promise<void>) => {
    try {
      await work();
    } catch {
      /* the list goes on without the cache */
    }
  };
  const save = (list: readonly ChatMessage[]) =>
    list.length ? quietly(() => local.saveCachedMessages(identity, serverUrl, channelId, asCacheable(list))) : Promise.resolve();
  const clear = () => quietly(() => local.clearChannelCache(identity, serverUrl, channelId));
  const applyConfirmations = async (confirmations: Map<number, ChatMessage>) => {
    for (const [oldId, message] of confirmations) {
      await quietly(() =>
        local.replaceCachedMessage(identity, serverUrl, channelId, oldId, message as unknown as CacheableMessage),
      );
    }
  };

  let olderRunning = false;
  let newerRunning = false;

  async function loadFromCache() {
    if (messages().length > 0) return;
    patchView({ loading: true });
    let rows: ChatMessage[] = [];
    try {
      rows = (await local.loadCachedMessages(identity, serverUrl, channelId)) as unknown as ChatMessage[];
    } catch {
      rows = [];
    }
    if (rows.length > 0 && messages().length === 0) app().setChannelMessages(key, rows);
    patchView({ loading: false });
  }

  async function refresh() {
    if (messages().length > 0) {
      const answer = (await fetchHistory(serverUrl, channelId, { latest: true })) ?? [];
      if (answer.length > 0 && !viewingHistory()) {
        const merge = mergeLatest(messages(), answer);
        if (merge.changed) {
          app().setChannelMessages(key, merge.messages);
          if (merge.outOfDate) {
            await clear();
            // The unsent messages lived in the rows just cleared; they must outlast a restart.
            await save(merge.messages);
          } else {
            await save(answer);
            await applyConfirmations(merge.confirmations);
          }
        }
      }
    } else {
      patchView({ loading: true });
      const answer = await fetchHistory(serverUrl, channelId, { latest: true });
      patchView({ loading: false });
      if (answer) {
        const held = messages();
        const { messages: list, confirmations } =
          held.length === 0 ? { messages: answer, confirmations: new Map<number, ChatMessage>() } : answerWithUnsent(answer, held);
        app().setChannelMessages(key, list);
        await save(answer);
        await applyConfirmations(confirmations);
      }
    }
    await settleStalePending();
  }

  async function settleStalePending() {
    const unsent = messages().filter(isUnsent);
    if (unsent.length === 0) return;
    let queued: Set<string>;
    try {
      queued = new Set((await local.listOutbox(identity, serverUrl)).map((entry) => entry.localId));
    } catch {
      return;
    }
    const stale = messages().filter((m) => isUnsent(m) && !queued.has(String(m.id)) && !isSending(m.id));
    if (stale.length === 0) return;
    const matches = reconcile(
      stale,
      messages().filter((m) => !isUnsent(m)),
    );
    if (matches.size > 0) {
      app().replaceChannelMessages(
        key,
        messages().filter((m) => !matches.has(m.id)),
      );
    }
    for (const message of stale) {
      const confirmed = matches.get(message.id);
      if (confirmed) {
        await quietly(() =>
          local.replaceCachedMessage(identity, serverUrl, channelId, message.id, confirmed as unknown as CacheableMessage),
        );
      } else if (message.status === "pending") {
        app().patchMessage(key, message.id, { status: "failed" });
        await quietly(() => local.patchCachedMessage(identity, serverUrl, channelId, message.id, { status: "failed" }));
      }
    }
  }

  async function open() {
    patchView({ initialLoadDone: false });
    await loadFromCache();
    await refresh();
    patchView({ initialLoadDone: true });
  }

  async function fetchOlderMessages() {
    const held = messages();
    if (olderRunning || !viewOf(key).hasMoreHistory || held.length === 0) return;
    olderRunning = true;
    patchView({ loadingOlder: true });
    try {
      const answer = await fetchHistory(serverUrl, channelId, { before: held[0]!.timestamp });
      if (!answer) return;
      const current = messages();
      const fresh = notHeld(current, answer);
      if (fresh.length === 0) {
        patchView({ hasMoreHistory: false });
        return;
      }
      app().replaceChannelMessages(key, fresh.concat(current));
      if (!viewingHistory()) await save(fresh);
    } finally {
      olderRunning = false;
      patchView({ loadingOlder: false });
    }
  }

  async function fetchNewerMessages() {
    const held = messages();
    if (newerRunning || held.length === 0) return;
    newerRunning = true;
    try {
      const answer = await fetchHistory(serverUrl, channelId, { since: held[held.length - 1]!.timestamp });
      if (!answer || answer.length === 0) return;
      const current = messages();
      if (notHeld(current, answer).length === 0) return;
      if (answer.length < PAGE_SIZE) {
        await returnToPresent();
        return;
      }
      const { messages: list, confirmations, fresh } = appendNewer(current, answer);
      app().replaceChannelMessages(key, list);
      if (!viewingHistory()) {
        await save(fresh);
        await applyConfirmations(confirmations);
      }
    } finally {
      newerRunning = false;
    }
  }

  // Unsent messages held or set aside while an older stretch was shown.
  function unsentEverywhere(): ChatMessage[] {
    const seen = new Set<number>();
    return [...viewOf(key).parkedUnsent, ...messages().filter(isUnsent)].filter((m) =>
      seen.has(m.id) ? false : (seen.add(m.id), true),
    );
  }

  async function returnToPresent() {
    const answer = await fetchHistory(serverUrl, channelId, { latest: true });
    if (!answer) return;
    const { messages: list } = answerWithUnsent(answer, unsentEverywhere());
    app().setChannelMessages(key, list);
    app().setViewingHistory(key, false);
    patchView({ parkedUnsent: [], hasMoreHistory: true });
    await clear();
    await save(list);
  }

  async function openAround(messageId: number, options: { target?: boolean } = {}) {
    const answer = await fetchHistory(serverUrl, channelId, { around: messageId });
    if (!answer || answer.length === 0) return false;
    const parked = unsentEverywhere();
    const found = answer.some((m) => m.id === messageId);
    app().setChannelMessages(key, answer);
    app().setViewingHistory(key, true);
    patchView({ parkedUnsent: parked, hasMoreHistory: true });
    // In the same turn as the new list, so the list never shows it without its target.
    if (found && options.target) target(messageId);
    await clear();
    await save(parked);
    return found;
  }

  let highlightTimer: ReturnType<typeof setTimeout> | null = null;
  function target(messageId: number | null) {
    patchView({ scrollTarget: messageId, targetSeq: viewOf(key).targetSeq + 1, highlightId: messageId });
    if (highlightTimer) clearTimeout(highlightTimer);
    if (messageId === null) return;
    highlightTimer = setTimeout(() => {
      highlightTimer = null;
      if (viewOf(key).highlightId === messageId) patchView({ highlightId: null });
    }, HIGHLIGHT_MS);
  }

  async function jumpToMessage(messageId: number) {
    let found = holds(messageId);
    for (let i = 0; !found && i < JUMP_OLDER_TRIES && viewOf(key).hasMoreHistory; i += 1) {
      await fetchOlderMessages();
      found = holds(messageId);
    }
    if (found) target(messageId);
    else found = await openAround(messageId, { target: true });
    return found;
  }

  function initialLoad(): Promise<void> {
    if (viewOf(key).initialLoadDone) return Promise.resolve();
    return new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        unsubscribe();
        resolve();
      };
      const timer = setTimeout(done, OPEN_AT_WAIT_MS);
      const unsubscribe = useViewStore.subscribe((s) => {
        if (s.views[key]?.initialLoadDone) done();
      });
    });
  }

  async function openAtMessage(messageId: number) {
    await initialLoad();
    let found = holds(messageId);
    if (!found) {
      const confirmed = messages().filter((m) => !isUnsent(m));
      const newest = confirmed.reduce((max, m) => Math.max(max, m.id), -Infinity);
      if (confirmed.length === 0 || messageId > newest) {
        if (viewingHistory()) await returnToPresent();
        else await refresh();
        found = holds(messageId);
      }
    }
    if (found) target(messageId);
    else {
      found = await openAround(messageId, { target: true });
      if (!found) target(null);
    }
    return found;
  }

  return {
    key,
    open,
    refresh,
    settleStalePending,
    fetchOlderMessages,
    fetchNewerMessages,
    returnToPresent,
    openAround,
    jumpToMessage,
    openAtMessage,
  };
}
