// The open server's menu at the top of its sidebar, and the dialogs its entries open.
import { useState } from "react";
import { useMyPermissions } from "../../core/permissions";
import { useAppStore } from "../../core/store/appStore";
import type { Channel } from "../../core/store/types";
import { useHideMuted, type ServerHeaderProps } from "../../chat";
import { ServerMenuDialogs, type ServerMenuDialog } from "../events/ServerMenuDialogs";
import { ServerMenu } from "./ServerMenu";

const NO_CHANNELS: Channel[] = [];

export function ServerSidebarHeader({ entry, selectedId, onLeave }: ServerHeaderProps) {
  const role = useAppStore((s) => s.myRole[entry.url] ?? null);
  const permissions = useMyPermissions(entry.url);
  const { hideMuted, toggleHideMuted } = useHideMuted(entry.url);
  const channels = useAppStore((s) => s.cache[entry.url]?.channels ?? NO_CHANNELS);
  const [dialog, setDialog] = useState<ServerMenuDialog | null>(null);
  return (
    <>
      <ServerMenu
        serverName={entry.name}
        serverUrl={entry.url}
        isOwner={role === "owner"}
        role={role}
        permissions={permissions}
        hideMuted={hideMuted}
        onToggleHideMuted={toggleHideMuted}
        onLeave={onLeave}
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
        currentChannelId={selectedId}
      />
    </>
  );
}
