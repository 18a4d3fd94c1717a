// The administration screens the chat screens open: the open server's menu at the top of its
// sidebar, the server settings and a channel's access dialog. The page's composition hands
// them in; without it (a chat screen alone) they show nothing.
import { createContext, useContext, type ComponentType } from "react";
import type { ServerEntry } from "../identity";

export interface ServerHeaderProps {
  entry: ServerEntry;
  selectedId: string | null;
  onLeave: () => void;
}

export interface ServerSettingsProps {
  open: boolean;
  serverUrl: string;
  onClose: () => void;
}

export interface ChannelAccessProps {
  open: boolean;
  serverUrl: string;
  channelId: string;
  onClose: () => void;
}

export interface ServerAdminViews {
  ServerHeader: ComponentType<ServerHeaderProps>;
  ServerSettingsDialog: ComponentType<ServerSettingsProps>;
  ChannelAccessDialog: ComponentType<ChannelAccessProps>;
}

const nothing = () => null;

const ServerAdminContext = createContext<ServerAdminViews>({
  ServerHeader: nothing,
  ServerSettingsDialog: nothing,
  ChannelAccessDialog: nothing,
});

export const ServerAdminViewsProvider = ServerAdminContext.Provider;

export const useServerAdminViews = () => useContext(ServerAdminContext);
