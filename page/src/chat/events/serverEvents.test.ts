import { beforeEach, describe, expect, it, vi } from "vitest";
import type { SocketMessage } from "../../core/realtime";
import { channelKey, createAppStore, type AppState, type Channel, type ChannelGroup, type Member } from "../../core/store/appStore";
import type { ServerEntry } from "../../identity";
import { applyServerEvent, type EventDeps } from "./serverEvents";

const S = "https://s.example";
const ME = "me";

const channel = (id: string, extra: Partial<Channel> = {}): Channel => ({ id, name: id, type: "text", position: 0, groupId: "g", ...extra });
const group = (id: string, extra: Partial<ChannelGroup> = {}): ChannelGroup => ({ id, name: id, position: 0, ...extra });
const member = (publicKey: string, extra: Partial<Member> = {}): Member => ({ publicKey, username: publicKey, ...extra });

let store: ReturnType<typeof createAppStore>;
let deps: EventDeps & { calls: string[] };
let servers: ServerEntry[];

function makeDeps(): EventDeps & { calls: string[] } {
  const calls: string[] = [];
  const record = (name: string) => (...args: unknown[]) => void calls.push([name, ...args].join(" "));
  return {
    calls,
    serverUrl: S,
    myKey: ME,
    store,
    servers: () => servers,
    updateServer: (id, fields) => calls.push(`updateServer ${id} ${JSON.stringify(fields)}`),
    deleteServer: record("deleteServer"),
    fetchGroups: record("fetchGroups"),
    refreshPermissions: record("refreshPermissions"),
    reloadEmojis: record("reloadEmojis"),
    reloadIntegrations: record("reloadIntegrations"),
    pollJoinRequests: record("pollJoinRequests"),
    clearChannelCache: record("clearChannelCache"),
    invalidateUser: record("invalidateUser"),
    activity: {
      setSnapshot: (activities, lines) => calls.push(`setSnapshot ${JSON.stringify({ activities, lines })}`),
      setActivity: (key, activity, activities) => calls.push(`setActivity ${key} ${JSON.stringify({ activity, activities })}`),
      dropPerson: record("dropPerson"),
    },
    holdsPermission: (permission) => store.getState().myPermissions[S]?.includes(permission) ?? false,
    onNewMessage: (message) => calls.push(`onNewMessage ${message.id}`),
  };
}

beforeEach(() => {
  localStorage.clear();
  store = createAppStore();
  servers = [{ id: "entry-1", name: "S", url: S }];
  deps = makeDeps();
  const s = store.getState();
  s.setChannels(S, [channel("1", { position: 1 }), channel("2", { position: 2, description: "old" })]);
  s.setChannelGroups(S, [group("g"), group("h", { position: 1 })]);
  s.setMembers(S, [member("alice", { avatarUrl: "a.webp" }), member(ME)]);
  s.setActiveServerUrl(S);
});

const apply = (message: SocketMessage) => applyServerEvent(message, deps);
const state = (): AppState => store.getState();
const channelIds = () => state().cache[S]?.channels?.map((c) => c.id);
const groupIds = () => state().cache[S]?.channelGroups?.map((g) => g.id);

describe("channel and group events", () => {
  it.each<[string, SocketMessage, string[], string[]]>([
    ["CHANNEL_CREATED appends", { type: "CHANNEL_CREATED", channel: channel("3") }, ["1", "2", "3"], []],
    ["CHANNEL_CREATED of a held id is ignored", { type: "CHANNEL_CREATED", channel: channel("1", { name: "dup" }) }, ["1", "2"], []],
    ["CHANNEL_CREATED without a record is ignored", { type: "CHANNEL_CREATED" }, ["1", "2"], []],
    ["CHANNEL_RESTORED appends", { type: "CHANNEL_RESTORED", channel: channel("9") }, ["1", "2", "9"], []],
    ["CHANNEL_DELETED removes", { type: "CHANNEL_DELETED", channelId: "1" }, ["2"], []],
    ["CHANNEL_PURGED removes", { type: "CHANNEL_PURGED", channelId: "2" }, ["1"], []],
    ["CHANNEL_DELETED of an unknown id changes nothing", { type: "CHANNEL_DELETED", channelId: "7" }, ["1", "2"], []],
    ["CHANNEL_ACCESS_GRANTED replaces and refetches groups", { type: "CHANNEL_ACCESS_GRANTED", channel: channel("1", { access: "view" }) }, ["2", "1"], ["fetchGroups"]],
    [
      "CHANNEL_ACCESS_REVOKED removes, drops state and cached rows, refetches groups",
      { type: "CHANNEL_ACCESS_REVOKED", channelId: "1" },
      ["2"],
      ["clearChannelCache 1", "fetchGroups"],
    ],
  ])("%s", (_name, message, ids, calls) => {
    apply(message);
    expect(channelIds()).toEqual(ids);
    expect(deps.calls).toEqual(calls);
  });

  it("CHANNEL_UPDATED merges the partial record", () => {
    apply({ type: "CHANNEL_UPDATED", channel: { id: "2", name: "renamed" } });
    expect(state().cache[S]?.channels?.[1]).toEqual(channel("2", { position: 2, description: "old", name: "renamed" }));
    apply({ type: "CHANNEL_UPDATED", channel: { id: "7", name: "ghost" } });
    expect(channelIds()).toEqual(["1", "2"]);
  });

  it("CHANNEL_ACCESS_REVOKED drops the channel's messages and read state", () => {
    state().appendMessage(channelKey(S, "1"), { id: 1, content: "x", senderId: "a", timestamp: "t" });
    state().incrementUnread(S, "1", true);
    apply({ type: "CHANNEL_ACCESS_REVOKED", channelId: "1" });
    expect(state().messageCache[channelKey(S, "1")]).toBeUndefined();
    expect(state().readState[S]?.["1"]).toBeUndefined();
  });

  it.each<[string, SocketMessage, string[]]>([
    ["CHANNEL_GROUP_CREATED appends", { type: "CHANNEL_GROUP_CREATED", group: group("k") }, ["g", "h", "k"]],
    ["CHANNEL_GROUP_RESTORED appends unless present", { type: "CHANNEL_GROUP_RESTORED", group: group("g") }, ["g", "h"]],
    ["CHANNEL_GROUP_DELETED removes", { type: "CHANNEL_GROUP_DELETED", groupId: "g" }, ["h"]],
    ["CHANNEL_GROUP_PURGED removes", { type: "CHANNEL_GROUP_PURGED", groupId: "h" }, ["g"]],
  ])("%s", (_name, message, ids) => {
    apply(message);
    expect(groupIds()).toEqual(ids);
  });

  it("CHANNEL_GROUP_UPDATED merges", () => {
    apply({ type: "CHANNEL_GROUP_UPDATED", group: { id: "h", name: "Renamed" } });
    expect(state().cache[S]?.channelGroups?.[1]).toEqual(group("h", { position: 1, name: "Renamed" }));
  });

  it("CHANNEL_ARRANGEMENT_UPDATED merges the partial records it holds and ignores the rest", () => {
    apply({
      type: "CHANNEL_ARRANGEMENT_UPDATED",
      groups: [{ id: "h", position: 0 }, { id: "x", position: 5 }],
      channels: [{ id: "2", groupId: "h", position: 0 }, { id: "y", position: 1 }],
    });
    expect(state().cache[S]?.channelGroups?.map((g) => [g.id, g.position])).toEqual([["g", 0], ["h", 0]]);
    expect(state().cache[S]?.channels?.map((c) => [c.id, c.groupId, c.position])).toEqual([["1", "g", 1], ["2", "h", 0]]);
  });

  it("numeric ids from the server match the held ones", () => {
    apply({ type: "CHANNEL_DELETED", channelId: 1 });
    expect(channelIds()).toEqual(["2"]);
  });
});

describe("voice, members and profiles", () => {
  it("VOICE_STATE sets participants and each person's mute state, absent lists empty", () => {
    apply({ type: "VOICE_STATE", channelId: "v", participants: ["b", "a"], mutedIdentities: ["a"], deafenedIdentities: ["b"] });
    expect(state().cache[S]?.voiceParticipants).toEqual({ v: ["a", "b"] });
    expect(state().cache[S]?.voiceMuteState).toEqual({ a: { muted: true, deafened: false }, b: { muted: false, deafened: true } });
    apply({ type: "VOICE_STATE", channelId: "v" });
    expect(state().cache[S]?.voiceParticipants).toEqual({ v: [] });
  });

  it("PROFILE_UPDATED drops the cached user, bumps the version and patches the member", () => {
    apply({ type: "PROFILE_UPDATED", publicKey: "alice", username: "Alicia", pfp: null, nickname: "Al" });
    expect(deps.calls).toEqual(["invalidateUser alice"]);
    expect(state().profileVersions.alice).toBe(1);
    const alice = state().members[S]?.[0];
    expect(alice?.username).toBe("Alicia");
    expect(alice?.avatarUrl).toBeUndefined();
    expect(alice?.nickname).toBe("Al");
  });

  it("PROFILE_UPDATED with only a picture keeps the name", () => {
    apply({ type: "PROFILE_UPDATED", publicKey: "alice", pfp: "https://s/b.webp" });
    expect(state().members[S]?.[0]).toMatchObject({ username: "alice", avatarUrl: "https://s/b.webp" });
  });

  it("MEMBER_ROLES_UPDATED sets the roles and refreshes my permissions only for me", () => {
    apply({ type: "MEMBER_ROLES_UPDATED", publicKey: "alice", customRoles: [{ id: 3, name: "R", color: "#123", position: 9 }] });
    expect(state().members[S]?.[0]?.customRoles).toEqual([{ id: "3", name: "R", color: "#123" }]);
    expect(deps.calls).toEqual([]);
    apply({ type: "MEMBER_ROLES_UPDATED", publicKey: ME });
    expect(state().members[S]?.[1]?.customRoles).toEqual([]);
    expect(deps.calls).toEqual(["refreshPermissions"]);
  });

  it("ROLES_UPDATED refreshes permissions and stores the roles with their defaults", () => {
    apply({ type: "ROLES_UPDATED", roles: [{ id: "r", name: "Mods", isBuiltIn: 1, display: "hoist" }, { id: "q", name: "Q", color: "#000", display: "odd" }] });
    expect(deps.calls).toEqual(["refreshPermissions"]);
    expect(state().roles[S]).toEqual([
      { id: "r", name: "Mods", color: "#5865f2", isBuiltIn: true, display: "hoist" },
      { id: "q", name: "Q", color: "#000", isBuiltIn: false, display: "none" },
    ]);
    apply({ type: "ROLES_UPDATED" });
    expect(state().roles[S]).toHaveLength(2);
  });

  it("MEMBER_JOINED appends with defaults and MEMBER_REMOVED removes", () => {
    apply({ type: "MEMBER_JOINED", member: { publicKey: "carl", pfp: "c.webp", joinedAt: 5 } });
    expect(state().members[S]?.[2]).toEqual({
      username: "Unknown",
      publicKey: "carl",
      status: "online",
      avatarUrl: "c.webp",
      role: "member",
      joinedAt: "5",
      customRoles: [],
    });
    apply({ type: "MEMBER_REMOVED", publicKey: "alice" });
    expect(state().members[S]?.map((m) => m.publicKey)).toEqual([ME, "carl"]);
  });
});

describe("standing on the server", () => {
  it("KICKED leaves the server and marks the entry kicked", () => {
    apply({ type: "KICKED" });
    expect(state().activeServerUrl).toBeNull();
    expect(deps.calls).toEqual([`updateServer entry-1 {"kicked":true,"pending":false}`]);
  });

  it("KICKED without a matching entry removes the server", () => {
    servers = [];
    apply({ type: "KICKED" });
    expect(deps.calls).toEqual([`deleteServer ${S}`]);
  });

  it("BANNED leaves and removes the server", () => {
    apply({ type: "BANNED" });
    expect(state().activeServerUrl).toBeNull();
    expect(deps.calls).toEqual([`deleteServer ${S}`]);
  });

  it("JOIN_REQUESTS_CHANGED polls only with the permission", () => {
    apply({ type: "JOIN_REQUESTS_CHANGED" });
    expect(deps.calls).toEqual([]);
    state().setMyPermissions(S, ["view_join_requests"]);
    apply({ type: "JOIN_REQUESTS_CHANGED" });
    expect(deps.calls).toEqual(["pollJoinRequests"]);
  });
});

describe("presence and activity", () => {
  it("PRESENCE_SNAPSHOT replaces presences and mobile flags", () => {
    state().setPresence("old", "online");
    state().setMobilePresence("old", true);
    apply({ type: "PRESENCE_SNAPSHOT", presences: { a: "away", b: 3 }, mobile: ["a", "", 7] });
    expect(state().presences).toEqual({ a: "away" });
    expect(state().mobilePresence).toEqual({ a: true });
  });

  it("STATUS_CHANGED sets the status; offline clears the mobile flag and the activity", () => {
    state().setMobilePresence("a", true);
    apply({ type: "STATUS_CHANGED", publicKey: "a", status: "away" });
    expect(state().presences.a).toBe("away");
    expect(state().mobilePresence.a).toBe(true);
    apply({ type: "STATUS_CHANGED", publicKey: "a", status: "offline" });
    expect(state().mobilePresence.a).toBeUndefined();
    expect(deps.calls).toEqual(["dropPerson a"]);
  });

  it("PRESENCE_MOBILE needs a text key and a flag", () => {
    apply({ type: "PRESENCE_MOBILE", publicKey: "a", mobile: true });
    apply({ type: "PRESENCE_MOBILE", publicKey: "b", mobile: "yes" });
    expect(state().mobilePresence).toEqual({ a: true });
    apply({ type: "PRESENCE_MOBILE", publicKey: "a", mobile: false });
    expect(state().mobilePresence).toEqual({});
  });

  it.each<[SocketMessage, string[]]>([
    [{ type: "ACTIVITY_SNAPSHOT", activities: { a: 1 }, lines: { b: [] } }, [`setSnapshot {"activities":{"a":1},"lines":{"b":[]}}`]],
    [{ type: "ACTIVITY_CHANGED", publicKey: "a", activity: { name: "x" } }, [`setActivity a {"activity":{"name":"x"}}`]],
    [{ type: "ACTIVITY_CHANGED", activity: {} }, []],
    [{ type: "INTEGRATIONS_CHANGED" }, ["reloadIntegrations"]],
    [{ type: "EMOJIS_UPDATED" }, ["reloadEmojis"]],
    [{ type: "NEW_MESSAGE", id: 12, channelId: "1" }, ["onNewMessage 12"]],
    [{ type: "SOMETHING_ELSE" }, []],
  ])("%j is handed on", (message, calls) => {
    const before = state();
    apply(message);
    expect(deps.calls).toEqual(calls);
    expect(state()).toBe(before);
  });
});

it("leaves the store untouched by malformed messages", () => {
  const before = state();
  const spy = vi.fn();
  store.subscribe(spy);
  for (const message of [
    { type: "CHANNEL_UPDATED", channel: "x" },
    { type: "CHANNEL_GROUP_CREATED", group: null },
    { type: "VOICE_STATE" },
    { type: "PROFILE_UPDATED", publicKey: 4 },
    { type: "MEMBER_JOINED", member: { username: "no key" } },
    { type: "MEMBER_REMOVED" },
    { type: "STATUS_CHANGED", publicKey: "a" },
    { type: "CHANNEL_ARRANGEMENT_UPDATED", groups: "nope" },
  ]) {
    apply(message as SocketMessage);
  }
  expect(state()).toBe(before);
  expect(spy).not.toHaveBeenCalled();
});
