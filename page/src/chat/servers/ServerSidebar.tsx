// The open server's sidebar: its menu as the header, then the channel list.
import { useAppStore } from "../../core/store/appStore";
import type { ServerEntry } from "../../identity";
import { ChannelList } from "../channels/ChannelList";
import { useServerAdminViews } from "../serverAdminViews";
import "./servers.css";

export const SIDEBAR_WIDTH = 250;

export function ServerSidebar(props: {
  entry: ServerEntry;
  myKey: string;
  selectedId: string | null;
  onSelect: (channelId: string) => void;
  onLeave: () => void;
}) {
  const { entry } = props;
  const bottomPanelHeight = useAppStore((s) => s.bottomPanelHeight);
  const { ServerHeader } = useServerAdminViews();
  return (
    <div
      data-testid="server-sidebar"
      className="server-sidebar"
      style={{ width: SIDEBAR_WIDTH }}
    >
      <ServerHeader entry={entry} selectedId={props.selectedId} onLeave={props.onLeave} />
      <div className="server-sidebar-scroll" style={{ paddingBottom: bottomPanelHeight > 0 ? bottomPanelHeight + 8 : 8 }}>
        <ChannelList serverUrl={entry.url} myKey={props.myKey} selectedId={props.selectedId} onSelect={props.onSelect} />
      </div>
    </div>
  );
}
