// The open server's channel list: groups that collapse, channels with their marks, voice
// channels with who is in them, and each channel's menu with its dialogs.
import { useState } from "react";
import { useAppStore, type Channel } from "../../core/store/appStore";
import { useMyPermissions } from "../../core/permissions";
import { ContextMenuArea } from "../../core/widgets";
import { useServerAdminViews } from "../serverAdminViews";
import { useMuteTest, useNotificationPrefsStore } from "../notifications/notificationPrefsStore";
import { useUiStore } from "../settings/uiStore";
import { channelMenuOptions } from "./channelMenu";
import { moveChannel } from "./channelRequests";
import { DeleteChannelDialog, RenameChannelDialog } from "./ChannelDialogs";
import { ChannelRow, GroupHeader, VoiceChannelRow } from "./ChannelRows";
import { listedGroups, sameId } from "../../core/channelRules";
import { useHideMuted } from "./useHideMuted";
import "./channels.css";

const EMPTY: never[] = [];

type OpenDialog = { kind: "rename" | "delete" | "access"; channel: Channel } | null;

export interface ChannelListProps {
  serverUrl: string;
  myKey: string;
  selectedId: string | null;
  onSelect: (channelId: string) => void;
}

export function ChannelList({ serverUrl, myKey, selectedId, onSelect }: ChannelListProps) {
  const { ChannelAccessDialog } = useServerAdminViews();
  const channels = useAppStore((s) => s.cache[serverUrl]?.channels ?? EMPTY);
  const groups = useAppStore((s) => s.cache[serverUrl]?.channelGroups ?? EMPTY);
  const collapsed = useAppStore((s) => s.collapsedGroupIds[serverUrl] ?? EMPTY);
  const readState = useAppStore((s) => s.readState[serverUrl]);
  const participants = useAppStore((s) => s.cache[serverUrl]?.voiceParticipants);
  const muteState = useAppStore((s) => s.cache[serverUrl]?.voiceMuteState);
  const members = useAppStore((s) => s.members[serverUrl] ?? EMPTY);
  const permissions = useMyPermissions(serverUrl);
  const prefs = useNotificationPrefsStore((s) => s.byServer[serverUrl]);
  const isMuted = useMuteTest(serverUrl);
  const { hideMuted } = useHideMuted(serverUrl);
  const [dialog, setDialog] = useState<OpenDialog>(null);

  const listed = listedGroups(channels, groups, { collapsedGroupIds: collapsed, hideMuted, isMuted, selectedId });

  const menuFor = (channel: Channel) => {
    const id = String(channel.id);
    const notifications = useNotificationPrefsStore.getState();
    return channelMenuOptions({
      channel,
      groups,
      myKey,
      permissions,
      prefs,
      isMuted: isMuted(id),
      actions: {
        rename: () => setDialog({ kind: "rename", channel }),
        editAccess: () => setDialog({ kind: "access", channel }),
        setLevel: (level) => void notifications.setChannelLevel(serverUrl, id, level),
        toggleMute: () => notifications.toggleMute(serverUrl, id),
        moveTo: (groupId) => void moveChannel(serverUrl, id, groupId),
        remove: () => setDialog({ kind: "delete", channel }),
      },
    });
  };

  return (
    <div data-testid="channel-list" className="channel-list">
      {listed.map(({ group, collapsed: isCollapsed, channels: shown }) => (
        <div key={String(group.id)} data-testid="channel-group" data-group-id={String(group.id)}>
          <GroupHeader
            group={group}
            collapsed={isCollapsed}
            onToggle={() => useAppStore.getState().toggleGroupCollapsed(serverUrl, String(group.id))}
            onCreate={(kind) => useUiStore.getState().openCreateChannel(kind, String(group.id))}
          />
          {shown.map((channel) => {
            const id = String(channel.id);
            const selected = sameId(channel.id, selectedId);
            return (
              <ContextMenuArea key={id} options={menuFor(channel)}>
                {channel.type === "voice" ? (
                  <VoiceChannelRow
                    serverUrl={serverUrl}
                    channel={channel}
                    selected={selected}
                    participants={participants?.[id] ?? EMPTY}
                    members={members}
                    muteState={muteState}
                    myKey={myKey}
                    onSelect={() => onSelect(id)}
                    onJoin={() => useAppStore.getState().setVoiceConnection({ serverUrl, channelId: id })}
                  />
                ) : (
                  <ChannelRow
                    channel={channel}
                    selected={selected}
                    unread={readState?.[id]?.unread === true}
                    mentionCount={Math.max(0, readState?.[id]?.mentionCount ?? 0)}
                    muted={isMuted(id)}
                    onSelect={() => onSelect(id)}
                  />
                )}
              </ContextMenuArea>
            );
          })}
        </div>
      ))}
      {dialog?.kind === "rename" && (
        <RenameChannelDialog serverUrl={serverUrl} channel={dialog.channel} channels={channels} onClose={() => setDialog(null)} />
      )}
      {dialog?.kind === "delete" && <DeleteChannelDialog serverUrl={serverUrl} channel={dialog.channel} onClose={() => setDialog(null)} />}
      {dialog?.kind === "access" && (
        <ChannelAccessDialog open serverUrl={serverUrl} channelId={String(dialog.channel.id)} onClose={() => setDialog(null)} />
      )}
    </div>
  );
}
