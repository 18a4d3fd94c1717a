// Opening a search hit: the message list jumps to it once its channel is shown.
import { useAppStore } from "../../core/store/appStore";
import { sameId } from "../../core/channelRules";
import { selectedChannelOf, useChatViewStore } from "../navigation/chatViewStore";
import type { SearchResult } from "./searchResults";

export const NARROW_LAYOUT_PX = 768;

export function openSearchResult(serverUrl: string, result: SearchResult, windowWidth = typeof window === "undefined" ? Infinity : window.innerWidth) {
  useAppStore.getState().setPendingJump({ serverUrl, channelId: result.channelId, messageId: result.id });
  const view = useChatViewStore.getState();
  const open = selectedChannelOf(view.selection, serverUrl);
  if (open === null || !sameId(open, result.channelId)) view.selectChannel(serverUrl, result.channelId);
  if (windowWidth < NARROW_LAYOUT_PX) view.setSearchOpen(false);
}
