// The entries of a channel's context menu, in their order, for the viewer's permissions.
import type { Channel, ChannelGroup } from "../../core/store/appStore";
import type { MenuOption } from "../../core/widgets";
import { channelLevel, type NotificationLevel, type ServerNotificationPrefs } from "../notifications/notificationPrefsStore";

export interface ChannelMenuContext {
  channel: Channel;
  groups: readonly ChannelGroup[];
  myKey: string;
  permissions: ReadonlySet<string>;
  prefs: ServerNotificationPrefs | undefined;
  isMuted: boolean;
  actions: {
    rename(): void;
    editAccess(): void;
    setLevel(level: NotificationLevel | null): void;
    toggleMute(): void;
    moveTo(groupId: string): void;
    remove(): void;
  };
}

export function channelMenuOptions(context: ChannelMenuContext): MenuOption[] {
  const { channel, permissions, actions } = context;
  const options: MenuOption[] = [];
  if (permissions.has("rename_channel")) options.push({ label: "Rename Channel", action: actions.rename });
  if (channel.createdBy === context.myKey || permissions.has("manage_channel_access")) {
    options.push({ label: "Edit Access", action: actions.editAccess });
  }
  if (channel.type === "text") {
    if (context.prefs?.status === "ready") {
      const prefs = context.prefs.prefs;
      const id = String(channel.id);
      const effective = channelLevel(prefs, id);
      const mark = (level: NotificationLevel, label: string) => (effective === level ? `✓ ${label}` : label);
      options.push({ label: mark("all", "All Messages"), action: () => actions.setLevel("all") });
      options.push({ label: mark("mentions", "Mentions Only"), action: () => actions.setLevel("mentions") });
      const own = prefs.channels[id];
      if (own === "muted") options.push({ label: "Unmute Channel", action: () => actions.setLevel(null) });
      else options.push({ label: "Mute Channel", action: () => actions.setLevel("muted") });
      if (own !== undefined && own !== "muted") options.push({ label: "Use Default Notifications", action: () => actions.setLevel(null) });
    } else {
      options.push({ label: context.isMuted ? "Unmute Channel" : "Mute Channel", action: actions.toggleMute });
    }
  }
  if (permissions.has("manage_channel_groups")) {
    for (const group of [...context.groups].sort((a, b) => a.position - b.position)) {
      if (String(group.id) === String(channel.groupId)) continue;
      options.push({ label: `Move to “${group.name}”`, action: () => actions.moveTo(String(group.id)) });
    }
  }
  if (permissions.has("delete_channel")) options.push({ label: "Delete Channel", destructive: true, action: actions.remove });
  return options;
}
