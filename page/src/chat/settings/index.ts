export { useUiStore, type UiState, type ChannelAccessDraft } from "./uiStore";
export { AvatarImage, defaultAvatarFor, defaultAvatarGround, memberAvatar } from "./avatar";
export { DEFAULT_AVATARS, DEFAULT_AVATAR_GROUNDS } from "./defaultAvatars";
export type { SettingsDialogProps } from "./SettingsDialog";
export { SettingsDialogs, useAppVersion } from "./SettingsDialogs";
export {
  SETTINGS_SECTIONS,
  provideSettingsAddition,
  provideSettingsContent,
  provideSettingsSubDialog,
  registerSettingsSection,
  type SectionProps,
  type SettingsEnvironment,
  type SettingsSection,
  type SubDialog,
  type SubDialogProps,
} from "./settingsCatalogue";
export { NicknameRow } from "./NicknameRow";
export type { ProfileCardProps } from "./ProfileCard";
export { InsecureConnectionWarning, INSECURE_TEXT } from "./InsecureConnectionWarning";
export { provideProfileCardAction, provideProfileCardRoles, type CardActionProps, type CardRolesProps } from "./cardActions";
