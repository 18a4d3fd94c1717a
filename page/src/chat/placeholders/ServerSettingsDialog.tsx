// The server settings dialog of the administration screens.
export { ServerSettingsDialog } from "../../admin/serverSettings/ServerSettingsDialog";
export { SETTINGS_PERMISSIONS } from "../../admin/serverSettings/settingsTabs";
