// The error line of each conversation: the last failure of a send or an action there.
import { create } from "zustand";

interface DmErrorsState {
  errors: Record<string, string | null>;
  setError(friendKey: string, text: string | null): void;
}

export const useDmErrors = create<DmErrorsState>()((set) => ({
  errors: {},
  setError: (friendKey, text) =>
    set((s) => ((s.errors[friendKey] ?? null) === text ? s : { errors: { ...s.errors, [friendKey]: text } })),
}));
