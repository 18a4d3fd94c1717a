// What the message view keeps per channel beyond the messages themselves: loading states,
// whether older history exists, the scroll target and highlight, who is typing, the reply and
// the edit in progress, and the unsent messages set aside while an older stretch is shown.
import { create } from "zustand";
import type { ChatMessage } from "../../core/store/appStore";

export interface ChannelView {
  loading: boolean;
  loadingOlder: boolean;
  hasMoreHistory: boolean;
  initialLoadDone: boolean;
  /** The row the list scrolls to; `targetSeq` changes with every new request. */
  scrollTarget: number | null;
  targetSeq: number;
  highlightId: number | null;
  typingName: string | null;
  replyingTo: number | null;
  editingId: number | null;
  parkedUnsent: ChatMessage[];
}

export const EMPTY_VIEW: ChannelView = Object.freeze({
  loading: false,
  loadingOlder: false,
  hasMoreHistory: true,
  initialLoadDone: false,
  scrollTarget: null,
  targetSeq: 0,
  highlightId: null,
  typingName: null,
  replyingTo: null,
  editingId: null,
  parkedUnsent: [],
}) as ChannelView;

interface ViewStoreState {
  views: Record<string, ChannelView>;
  patchView(key: string, fields: Partial<ChannelView>): void;
  resetView(key: string): void;
}

export const useViewStore = create<ViewStoreState>((set) => ({
  views: {},
  patchView: (key, fields) =>
    set((s) => {
      const old = s.views[key] ?? EMPTY_VIEW;
      const changed = (Object.keys(fields) as (keyof ChannelView)[]).some((name) => old[name] !== fields[name]);
      return changed ? { views: { ...s.views, [key]: { ...old, ...fields } } } : s;
    }),
  resetView: (key) =>
    set((s) => {
      const old = s.views[key];
      if (!old) return s;
      // Unsent messages set aside stay: they are the user's and must reach the present again.
      return { views: { ...s.views, [key]: { ...EMPTY_VIEW, parkedUnsent: old.parkedUnsent } } };
    }),
}));

export const viewOf = (key: string): ChannelView => useViewStore.getState().views[key] ?? EMPTY_VIEW;

export function useChannelView<T>(key: string, select: (view: ChannelView) => T): T {
  return useViewStore((s) => select(s.views[key] ?? EMPTY_VIEW));
}
