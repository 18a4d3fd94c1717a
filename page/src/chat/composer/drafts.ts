// Direct-message drafts by friend key, for this run of the page only.
import { create } from "zustand";

interface DraftsState {
  drafts: Record<string, string>;
  setDraft(friendKey: string, text: string): void;
}

export const useDraftsStore = create<DraftsState>()((set) => ({
  drafts: {},
  setDraft: (friendKey, text) =>
    set((s) => {
      if (text === "") {
        if (!Object.hasOwn(s.drafts, friendKey)) return s;
        const { [friendKey]: _dropped, ...rest } = s.drafts;
        return { drafts: rest };
      }
      return s.drafts[friendKey] === text ? s : { drafts: { ...s.drafts, [friendKey]: text } };
    }),
}));
