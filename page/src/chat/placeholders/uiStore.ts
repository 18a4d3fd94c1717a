// The open-dialog store lives with the settings.
export { useUiStore, type UiState } from "../settings/uiStore";
