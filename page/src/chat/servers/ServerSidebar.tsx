// The open server's sidebar: its menu as the header, then the channel list.
import { useAppStore } from "../../core/store/appStore";
import { useMyPermissions } from "../../core/permissions";
import type { ServerEntry } from "../../identity";
import { ChannelList } from "../channels/ChannelList";
import { useHideMuted } from "../channels/useHideMuted";
import { ServerMenu } from "../placeholders/ServerMenu";
import { ServerMenuDialogs, type ServerMenuDialog } from "../../admin/events/ServerMenuDialogs";
import { useState } from "react";
import type { Channel } from "../../core/store/types";

const NO_CHANNELS: Channel[] = [];

export const SIDEBAR_WIDTH = 250;

export function ServerSidebar(props: {
  entry: ServerEntry;
  myKey: string;
  selectedId: string | null;
  onSelect: (channelId: string) => void;
  onLeave: () => void;
}) {
  const { entry } = props;
  const role = useAppStore((s) => s.myRole[entry.url] ?? null);
  const bottomPanelHeight = useAppStore((s) => s.bottomPanelHeight);
  const permissions = useMyPermissions(entry.url);
  const { hideMuted, toggleHideMuted } = useHideMuted(entry.url);
  const channels = useAppStore((s) => s.cache[entry.url]?.channels ?? NO_CHANNELS);
  const [dialog, setDialog] = useState<ServerMenuDialog | null>(null);
  return (
    <div
      data-testid="server-sidebar"
      style={{ width: SIDEBAR_WIDTH, flexShrink: 0, display: "flex", flexDirection: "column", background: "var(--color2, #141414)", minHeight: 0 }}
    >
      <ServerMenu
        serverName={entry.name}
        serverUrl={entry.url}
        isOwner={role === "owner"}
        role={role}
        permissions={permissions}
        hideMuted={hideMuted}
        onToggleHideMuted={toggleHideMuted}
        onLeave={props.onLeave}
        onViewJoinRequests={() => setDialog("join-requests")}
        onUpcomingEvents={() => setDialog("upcoming-events")}
        onCreateEvent={() => setDialog("create-event")}
        onEditEmojis={() => setDialog("emoji")}
      />
      <ServerMenuDialogs
        open={dialog}
        onClose={() => setDialog(null)}
        serverUrl={entry.url}
        serverName={entry.name}
        channels={channels}
        currentChannelId={props.selectedId}
      />
      <div style={{ flex: 1, minHeight: 0, overflowY: "auto", paddingBottom: bottomPanelHeight > 0 ? bottomPanelHeight + 8 : 8 }}>
        <ChannelList serverUrl={entry.url} myKey={props.myKey} selectedId={props.selectedId} onSelect={props.onSelect} />
      </div>
    </div>
  );
}
