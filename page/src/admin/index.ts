// What the page's composition mounts of the administration screens.
export { LogBrowser } from "./LogBrowser";
export { CreateChannelDialog } from "./channelCreate/CreateChannelDialog";
export { IntegrationCards } from "./integrations/IntegrationCards";
export { MemberModerationMenu } from "./moderation/UserModerationMenu";
export { ServerSettingsDialog } from "./serverSettings/ServerSettingsDialog";
export { ServerSidebarHeader } from "./serverSettings/ServerSidebarHeader";
export { StoredChannelAccessDialog } from "./channelAccess/StoredChannelAccessDialog";
