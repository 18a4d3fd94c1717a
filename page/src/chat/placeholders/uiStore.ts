// Stands in for the open-dialog store of the settings work: the flags the main screen sets.
import { create } from "zustand";
import type { ChannelKind } from "../channels/channelRules";

interface UiState {
  showSettings: boolean;
  showCreateChannel: boolean;
  createChannelType: ChannelKind;
  createChannelGroupId: string;
  showKeyConfig: boolean;
  showReportBug: boolean;
  setShowSettings(open: boolean): void;
  setShowCreateChannel(open: boolean): void;
  setShowKeyConfig(open: boolean): void;
  setShowReportBug(open: boolean): void;
  openSettings(): void;
  openCreateChannel(kind: ChannelKind, groupId?: string): void;
  openKeyConfig(): void;
  openReportBug(): void;
}

export const useUiStore = create<UiState>()((set) => ({
  showSettings: false,
  showCreateChannel: false,
  createChannelType: "text",
  createChannelGroupId: "",
  showKeyConfig: false,
  showReportBug: false,
  setShowSettings: (showSettings) => set({ showSettings }),
  setShowCreateChannel: (showCreateChannel) => set({ showCreateChannel }),
  setShowKeyConfig: (showKeyConfig) => set({ showKeyConfig }),
  setShowReportBug: (showReportBug) => set({ showReportBug }),
  openSettings: () => set({ showSettings: true }),
  openCreateChannel: (kind, groupId = "") =>
    set({ showCreateChannel: true, createChannelType: kind, createChannelGroupId: groupId }),
  openKeyConfig: () => set({ showKeyConfig: true }),
  openReportBug: () => set({ showReportBug: true }),
}));
