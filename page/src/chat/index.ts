// What the page's composition and the screens above chat use of it.
export { MainScreen, type ChannelViewProps, type MainScreenProps } from "./MainScreen";
export { TextChannelView } from "./TextChannelView";
export { WatchCameraSlotProvider, type WatchCameraSlotProps } from "./watch/watchCameraSlot";
export { useChatViewStore } from "./navigation/chatViewStore";
export { useHideMuted } from "./channels/useHideMuted";
export { VoiceRowCallProvider, type VoiceRowCall, type VoiceRowMarks } from "./channels/voiceRowCall";
export { useBlockStrayFileDrops } from "./composer";
export {
  ServerAdminViewsProvider,
  type ChannelAccessProps,
  type ServerAdminViews,
  type ServerHeaderProps,
  type ServerSettingsProps,
} from "./serverAdminViews";
export { StatusPicker } from "./presence";
export {
  AvatarImage,
  defaultAvatarFor,
  provideSettingsAddition,
  provideSettingsSubDialog,
  SettingsDialogs,
  useUiStore,
} from "./settings";
