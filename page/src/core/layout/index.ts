export { SidebarChatLayout } from "./SidebarChatLayout";
export { UserDetailScreen } from "./UserDetailScreen";
