// Which of the page's dialogs are open, kept in memory for the page's lifetime.
import { create } from "zustand";
import type { ChannelKind } from "../../core/channelRules";

/** The access chosen for a channel before it exists; its dialog fills the fields. */
export type ChannelAccessDraft = Record<string, unknown>;

export interface UiState {
  showSettings: boolean;
  showEditUsername: boolean;
  usernameInput: string;
  showCreateChannel: boolean;
  createChannelType: ChannelKind;
  createChannelGroupId: string;
  newChannelName: string;
  newEmbedUrl: string;
  newChannelAccess: ChannelAccessDraft | null;
  showReportBug: boolean;
  showKeyConfig: boolean;

  setShowSettings(open: boolean): void;
  setShowEditUsername(open: boolean): void;
  setUsernameInput(text: string): void;
  setShowCreateChannel(open: boolean): void;
  setCreateChannelType(kind: ChannelKind): void;
  setCreateChannelGroupId(groupId: string): void;
  setNewChannelName(name: string): void;
  setNewEmbedUrl(url: string): void;
  setNewChannelAccess(draft: ChannelAccessDraft | null): void;
  setShowReportBug(open: boolean): void;
  setShowKeyConfig(open: boolean): void;

  openSettings(): void;
  openEditProfile(username: string): void;
  openCreateChannel(kind: ChannelKind, groupId?: string): void;
  openReportBug(): void;
  openKeyConfig(): void;
}

export const useUiStore = create<UiState>()((set) => ({
  showSettings: false,
  showEditUsername: false,
  usernameInput: "",
  showCreateChannel: false,
  createChannelType: "text",
  createChannelGroupId: "",
  newChannelName: "",
  newEmbedUrl: "",
  newChannelAccess: null,
  showReportBug: false,
  showKeyConfig: false,

  setShowSettings: (showSettings) => set({ showSettings }),
  setShowEditUsername: (showEditUsername) => set({ showEditUsername }),
  setUsernameInput: (usernameInput) => set({ usernameInput }),
  setShowCreateChannel: (showCreateChannel) => set({ showCreateChannel }),
  setCreateChannelType: (createChannelType) => set({ createChannelType }),
  setCreateChannelGroupId: (createChannelGroupId) => set({ createChannelGroupId }),
  setNewChannelName: (newChannelName) => set({ newChannelName }),
  setNewEmbedUrl: (newEmbedUrl) => set({ newEmbedUrl }),
  setNewChannelAccess: (newChannelAccess) => set({ newChannelAccess }),
  setShowReportBug: (showReportBug) => set({ showReportBug }),
  setShowKeyConfig: (showKeyConfig) => set({ showKeyConfig }),

  openSettings: () => set({ showSettings: true }),
  openEditProfile: (username) => set({ showEditUsername: true, usernameInput: username }),
  openCreateChannel: (kind, groupId = "") =>
    set({
      showCreateChannel: true,
      createChannelType: kind,
      createChannelGroupId: groupId,
      newChannelName: "",
      newEmbedUrl: "",
      newChannelAccess: null,
    }),
  openReportBug: () => set({ showReportBug: true }),
  openKeyConfig: () => set({ showKeyConfig: true }),
}));
