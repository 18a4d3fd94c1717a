// Controls other screens add to the profile card (moderation's "Kick" and "Ban").
import { useSyncExternalStore, type ComponentType } from "react";
import type { Member } from "../../core/store/appStore";

export interface CardActionProps {
  serverUrl: string;
  publicKey: string;
  user: Member;
  /** Closes the card, for an action that opens its own dialog. */
  closeCard(): void;
}

let actions: readonly ComponentType<CardActionProps>[] = [];
const listeners = new Set<() => void>();

export function provideProfileCardAction(Action: ComponentType<CardActionProps>): () => void {
  actions = [...actions, Action];
  listeners.forEach((l) => l());
  return () => {
    actions = actions.filter((a) => a !== Action);
    listeners.forEach((l) => l());
  };
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};
const current = () => actions;

export const useProfileCardActions = () => useSyncExternalStore(subscribe, current, current);

// The custom roles on the card, drawn by the roles work (with adding and removing for those
// who may manage roles); without it the card lists the role names itself.
export interface CardRolesProps {
  serverUrl: string;
  publicKey: string;
  user: Member;
}
let roleChips: ComponentType<CardRolesProps> | null = null;

export function provideProfileCardRoles(Chips: ComponentType<CardRolesProps>): () => void {
  roleChips = Chips;
  listeners.forEach((l) => l());
  return () => {
    if (roleChips === Chips) roleChips = null;
    listeners.forEach((l) => l());
  };
}

const currentChips = () => roleChips;
export const useProfileCardRoles = () => useSyncExternalStore(subscribe, currentChips, currentChips);
