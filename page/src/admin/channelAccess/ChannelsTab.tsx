// The "Channels" settings tab: groups, deleted channels and deleted groups.
import { useCallback, useEffect, useRef, useState } from "react";
import type { ChannelGroup } from "../../core/store/appStore";
import { normalizePermissionStanding, type PermissionStanding } from "../../core/permissions";
import { adminRead, type WriteOutcome } from "../adminRequest";
import { channelGroupsApi, type DeletedChannel, type DeletedChannelGroup, type DeletedList } from "./channelGroupsApi";
import { DeletedChannelsSection, DeletedGroupsSection } from "./DeletedSections";
import { GroupsSection } from "./GroupsSection";
import "../admin.css";

export function channelRights(standing: PermissionStanding | null) {
  const owner = standing?.role === "owner";
  const held = (id: string) => standing?.permissions.includes(id) ?? false;
  return { canPurge: owner || held("manage_server"), canManageGroups: owner || held("manage_channel_groups") };
}

export function ChannelsTab({ serverUrl }: { serverUrl: string }) {
  const [groups, setGroups] = useState<ChannelGroup[] | null>(null);
  const [deletedChannels, setDeletedChannels] = useState<DeletedList<DeletedChannel> | null>(null);
  const [deletedGroups, setDeletedGroups] = useState<DeletedList<DeletedChannelGroup> | null>(null);
  const [standing, setStanding] = useState<PermissionStanding | null>(null);
  const live = useRef(true);

  const loadGroups = useCallback(async () => {
    const list = await channelGroupsApi.list(serverUrl);
    if (live.current) setGroups(list);
  }, [serverUrl]);
  const loadDeleted = useCallback(async () => {
    const [channels, groupList] = await Promise.all([channelGroupsApi.deletedChannels(serverUrl), channelGroupsApi.deletedGroups(serverUrl)]);
    if (!live.current) return;
    setDeletedChannels(channels);
    setDeletedGroups(groupList);
  }, [serverUrl]);

  useEffect(() => {
    live.current = true;
    void loadGroups();
    void loadDeleted();
    void adminRead(serverUrl, "/me/permissions").then((outcome) => {
      if (live.current && outcome.ok) setStanding(normalizePermissionStanding(outcome.body));
    });
    return () => {
      live.current = false;
    };
  }, [serverUrl, loadGroups, loadDeleted]);

  // After a success: a create or rename changes the groups; the rest moves things between lists.
  const then = (outcome: WriteOutcome, everything: boolean) => {
    if (outcome.ok) void (everything ? Promise.all([loadGroups(), loadDeleted()]) : loadGroups());
    return outcome;
  };

  const { canPurge, canManageGroups } = channelRights(standing);
  return (
    <div data-testid="channels-tab" className="admin-tab">
      <h2 className="admin-title">Channels</h2>
      <div className="muted-text">Organize channels into groups, and manage deleted channels and groups below.</div>
      <GroupsSection
        groups={groups}
        canManage={canManageGroups}
        actions={{
          create: async (name) => then(await channelGroupsApi.create(serverUrl, name), false),
          rename: async (id, name) => then(await channelGroupsApi.rename(serverUrl, id, name), false),
          remove: async (id) => then(await channelGroupsApi.remove(serverUrl, id), true),
        }}
      />
      <DeletedChannelsSection
        list={deletedChannels}
        canPurge={canPurge}
        actions={{
          restore: async (id) => then(await channelGroupsApi.restoreChannel(serverUrl, id), true),
          purge: async (id) => then(await channelGroupsApi.purgeChannel(serverUrl, id), true),
        }}
      />
      <DeletedGroupsSection
        list={deletedGroups}
        canManage={canManageGroups}
        canPurge={canPurge}
        actions={{
          restore: async (id) => then(await channelGroupsApi.restoreGroup(serverUrl, id), true),
          purge: async (id) => then(await channelGroupsApi.purgeGroup(serverUrl, id), true),
        }}
      />
    </div>
  );
}
