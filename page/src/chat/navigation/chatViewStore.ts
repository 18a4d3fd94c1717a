// What the main screen shows beyond the page-wide store: the selected channel of the loaded
// server, the search panel and member list toggles, and the back/forward history.
import { create } from "zustand";
import { initialHistory, type HistoryState } from "./history";

export interface Selection {
  serverUrl: string;
  channelId: string | null;
}

interface ChatViewState {
  selection: Selection | null;
  searchOpen: boolean;
  memberListOpen: boolean;
  history: HistoryState;
  lastServerUrl: string | null;

  selectChannel(serverUrl: string, channelId: string | null): void;
  setSearchOpen(open: boolean): void;
  toggleMemberList(): void;
  setHistory(history: HistoryState): void;
  setLastServerUrl(url: string | null): void;
  reset(): void;
}

const initial = () => ({
  selection: null,
  searchOpen: false,
  memberListOpen: true,
  history: initialHistory({ serverUrl: null, channelId: null }),
  lastServerUrl: null,
});

export const useChatViewStore = create<ChatViewState>()((set) => ({
  ...initial(),
  selectChannel: (serverUrl, channelId) =>
    set((s) =>
      s.selection?.serverUrl === serverUrl && s.selection.channelId === channelId ? s : { selection: { serverUrl, channelId } },
    ),
  setSearchOpen: (searchOpen) => set((s) => (s.searchOpen === searchOpen ? s : { searchOpen })),
  toggleMemberList: () => set((s) => ({ memberListOpen: !s.memberListOpen })),
  setHistory: (history) => set({ history }),
  setLastServerUrl: (lastServerUrl) => set((s) => (s.lastServerUrl === lastServerUrl ? s : { lastServerUrl })),
  reset: () => set(initial()),
}));

/** The selected channel of a server, or null when the selection belongs to another. */
export const selectedChannelOf = (selection: Selection | null, serverUrl: string | null) =>
  serverUrl && selection?.serverUrl === serverUrl ? selection.channelId : null;
