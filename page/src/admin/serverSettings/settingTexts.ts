// The texts of the setting tabs: a refused change, the viewer who cannot change a setting,
// and the rows of the change history.
import { permissionLabel } from "../../core/permissions";
import type { WriteOutcome } from "../adminRequest";
import type { SettingHistoryEntry } from "./serverSettingsApi";

const SERVER_SETTINGS_LABEL = permissionLabel("manage_server");

export const NEEDS_SERVER_SETTINGS = `You need the “${SERVER_SETTINGS_LABEL}” permission to change this.`;
export const ONLY_SERVER_SETTINGS = `Only members with “${SERVER_SETTINGS_LABEL}” can change this.`;
export const SAVE_SETTING_FAILED = "Could not save that setting.";

/** A 403 names the permission; otherwise the server's reason, else the tab's sentence. */
export function settingFailureText(outcome: WriteOutcome, fallback = SAVE_SETTING_FAILED): string {
  if (outcome.ok) return "";
  if (outcome.status === 403) return NEEDS_SERVER_SETTINGS;
  return outcome.error ?? fallback;
}

export const SETTING_HISTORY_LABELS: Record<string, string> = {
  retain_roles_on_rejoin: "Keep roles on rejoin",
  show_deleted_messages: "Show deleted messages",
  dms_disabled: "Direct messages disabled",
  notify_all_messages_default: "Notify about every message by default",
  bots_enabled: "Bots allowed on this server",
};

const CHANNEL_KEYS: Record<string, string> = {
  server_messages_channel: "Server messages channel",
  events_channel: "Events channel",
};

export type HistoryTone = "channel" | "enabled" | "disabled";

/** The change part of a history row and its colour. */
export function historyChangeText(
  entry: Pick<SettingHistoryEntry, "key" | "to">,
  channelName: (id: string) => string | undefined,
): { text: string; tone: HistoryTone } {
  const channelLabel = CHANNEL_KEYS[entry.key];
  if (channelLabel) {
    const none = entry.to === "" || entry.to === "none";
    return { text: `${channelLabel}: ${none ? "None" : `#${channelName(entry.to) ?? entry.to}`}`, tone: "channel" };
  }
  const on = entry.to === "true";
  const state = on ? "Enabled" : "Disabled";
  const label = SETTING_HISTORY_LABELS[entry.key];
  return { text: label ? `${label}: ${state}` : state, tone: on ? "enabled" : "disabled" };
}

export function historyActorText(entry: Pick<SettingHistoryEntry, "actorUsername" | "actorPublicKey">): string {
  return `by ${entry.actorUsername || `${entry.actorPublicKey.slice(0, 8)}…`}`;
}
