import { expect, it } from "vitest";
import type { Channel } from "../../core/store/appStore";
import type { ServerNotificationPrefs } from "../notifications/notificationPrefsStore";
import { channelMenuOptions, type ChannelMenuContext } from "./channelMenu";

const channel = (extra: Partial<Channel> = {}): Channel => ({ id: "c1", name: "general", type: "text", position: 0, groupId: "g1", ...extra });
const groups = [
  { id: "g2", name: "Voice", position: 1 },
  { id: "g1", name: "Text", position: 0 },
  { id: "g3", name: "Archive", position: 2 },
];
const ready = (channels: Record<string, "all" | "mentions" | "muted"> = {}, serverDefaultAll = false): ServerNotificationPrefs => ({
  status: "ready",
  prefs: { serverDefaultAll, allMessages: null, channels },
});
const noop = () => {};
const labels = (extra: Partial<ChannelMenuContext>) =>
  channelMenuOptions({
    channel: channel(),
    groups,
    myKey: "me",
    permissions: new Set(),
    prefs: undefined,
    isMuted: false,
    actions: { rename: noop, editAccess: noop, setLevel: noop, toggleMute: noop, moveTo: noop, remove: noop },
    ...extra,
  }).map((o) => (o.destructive ? `!${o.label}` : o.label));

const ALL = new Set(["rename_channel", "manage_channel_access", "manage_channel_groups", "delete_channel"]);

it.each<[string, Partial<ChannelMenuContext>, string[]]>([
  ["no permissions, preferences not loaded", {}, ["Mute Channel"]],
  ["unsupported server, muted on this device", { prefs: { status: "unsupported", prefs: ready().prefs }, isMuted: true }, ["Unmute Channel"]],
  ["ready, mentions by default", { prefs: ready() }, ["All Messages", "✓ Mentions Only", "Mute Channel"]],
  ["ready, every message by default", { prefs: ready({}, true) }, ["✓ All Messages", "Mentions Only", "Mute Channel"]],
  ["ready, own level", { prefs: ready({ c1: "all" }) }, ["✓ All Messages", "Mentions Only", "Mute Channel", "Use Default Notifications"]],
  ["ready, muted", { prefs: ready({ c1: "muted" }) }, ["All Messages", "Mentions Only", "Unmute Channel"]],
  [
    "every permission",
    { permissions: ALL },
    ["Rename Channel", "Edit Access", "Mute Channel", "Move to “Voice”", "Move to “Archive”", "!Delete Channel"],
  ],
  ["own channel", { channel: channel({ createdBy: "me" }) }, ["Edit Access", "Mute Channel"]],
  ["voice channel", { channel: channel({ type: "voice" }), permissions: ALL, prefs: ready() }, [
    "Rename Channel",
    "Edit Access",
    "Move to “Voice”",
    "Move to “Archive”",
    "!Delete Channel",
  ]],
])("%s", (_name, extra, expected) => {
  expect(labels(extra)).toEqual(expected);
});
