// Records where the user goes and moves back and forward, also with the mouse's side buttons.
import { useCallback, useEffect } from "react";
import { useAppStore } from "../../core/store/appStore";
import { sameId } from "../../core/channelRules";
import { moveHistory, recordPlace } from "./history";
import { selectedChannelOf, useChatViewStore } from "./chatViewStore";

const BACK_BUTTON = 3;
const FORWARD_BUTTON = 4;

export function goHistory(delta: -1 | 1, now: number = Date.now()): void {
  const view = useChatViewStore.getState();
  const store = useAppStore.getState();
  const listed = (place: { serverUrl: string | null; channelId: string | null }) =>
    place.serverUrl !== null && (store.cache[place.serverUrl]?.channels ?? []).some((c) => sameId(c.id, place.channelId));
  const move = moveHistory(view.history, delta, listed, now);
  if (!move) return;
  view.setHistory(move.state);
  store.setActiveServerUrl(move.target.serverUrl);
  if (move.target.serverUrl !== null && move.selectChannel) view.selectChannel(move.target.serverUrl, move.target.channelId);
}

/** In the direct messages: back to the last server; in a server: to the direct messages. */
export function toggleLastServer(joinedUrls: readonly string[]): void {
  const store = useAppStore.getState();
  if (store.activeServerUrl !== null) {
    store.setActiveServerUrl(null);
    return;
  }
  const last = useChatViewStore.getState().lastServerUrl;
  if (last && joinedUrls.includes(last)) store.setActiveServerUrl(last);
}

export function useNavigationHistory(now: () => number = Date.now) {
  const activeUrl = useAppStore((s) => s.activeServerUrl);
  const selection = useChatViewStore((s) => s.selection);
  const hasList = useAppStore((s) => (activeUrl ? s.cache[activeUrl]?.channels !== undefined : true));
  const channelCount = useAppStore((s) => (activeUrl ? (s.cache[activeUrl]?.channels?.length ?? 0) : 0));
  const history = useChatViewStore((s) => s.history);
  const channelId = selectedChannelOf(selection, activeUrl);

  useEffect(() => {
    // A server whose selection has not caught up yet is not a place of its own.
    if (activeUrl !== null && (selection?.serverUrl !== activeUrl || (channelId === null && !hasList))) return;
    const view = useChatViewStore.getState();
    const next = recordPlace(view.history, { serverUrl: activeUrl, channelId }, channelCount > 0, now());
    if (next !== view.history) view.setHistory(next);
  }, [activeUrl, selection, channelId, hasList, channelCount, now]);

  useEffect(() => {
    const isSide = (event: MouseEvent) => event.button === BACK_BUTTON || event.button === FORWARD_BUTTON;
    const suppress = (event: MouseEvent) => {
      if (isSide(event)) event.preventDefault();
    };
    const onUp = (event: MouseEvent) => {
      if (!isSide(event)) return;
      event.preventDefault();
      goHistory(event.button === BACK_BUTTON ? -1 : 1, now());
    };
    window.addEventListener("mousedown", suppress);
    window.addEventListener("auxclick", suppress);
    window.addEventListener("mouseup", onUp);
    return () => {
      window.removeEventListener("mousedown", suppress);
      window.removeEventListener("auxclick", suppress);
      window.removeEventListener("mouseup", onUp);
    };
  }, [now]);

  return {
    canGoBack: history.index > 0,
    canGoForward: history.index < history.entries.length - 1,
    goBack: useCallback(() => goHistory(-1, now()), [now]),
    goForward: useCallback(() => goHistory(1, now()), [now]),
  };
}
