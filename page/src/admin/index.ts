// What the page's composition mounts of the administration screens at once; the dialogs, the
// channel creation and the log browser are loaded by app when first shown.
export { IntegrationCards } from "./integrations/IntegrationCards";
export { MemberModerationMenu } from "./moderation/UserModerationMenu";
export { ServerSidebarHeader } from "./serverSettings/ServerSidebarHeader";
