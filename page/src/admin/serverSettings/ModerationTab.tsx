// Policies for members who leave or are removed, the two channels for server posts, the
// change history and the ban list.
import { useCallback, useEffect, useState } from "react";
import { useAppStore } from "../../core/store/appStore";
import { adminRead } from "../adminRequest";
import { StatusLine, TabHeading } from "../adminUi";
import { BanList } from "../moderation/BanList";
import { permissionsApi } from "../roles/rolesApi";
import { serverSettingsApi, type ServerSettings, type SettingHistoryEntry, type SettingsPatch } from "./serverSettingsApi";
import { historyActorText, historyChangeText, ONLY_SERVER_SETTINGS } from "./settingTexts";
import { SettingSwitch } from "./SettingSwitch";
import { useSettingWrite } from "./useSettingWrite";
import "./serverSettings.css";
import { fieldClass } from "../../core/widgets";

interface TextChannel {
  id: string;
  name: string;
}

const SWITCHES = [
  {
    key: "retainRolesOnRejoin",
    label: "Keep roles when a member rejoins",
    on: "Roles are kept when someone is kicked, banned or leaves — they come back with exactly what they had.",
    off: "Roles are cleared when someone is kicked, banned or leaves. They rejoin with no elevated permissions and have to be granted them again.",
  },
  {
    key: "showDeletedMessages",
    label: "Show deleted messages",
    on: "Deleted messages stay visible to every member, marked as deleted, with their original content available on click — an accurate, shared record.",
    off: "Deleted messages are hidden from everyone once removed, same as today.",
  },
  {
    key: "dmsDisabled",
    label: "Disable direct messages",
    on: "New direct messages sent through this server are refused. Existing conversations and friend requests are unaffected.",
    off: "Members can send each other direct messages through this server, same as today.",
  },
] as const;

function textChannels(value: unknown): TextChannel[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((c) => {
    if (typeof c !== "object" || c === null) return [];
    const raw = c as Record<string, unknown>;
    return raw.type === "text" && typeof raw.name === "string" ? [{ id: String(raw.id), name: raw.name }] : [];
  });
}

function SwitchRow(props: {
  serverUrl: string;
  row: (typeof SWITCHES)[number];
  settings: ServerSettings | null | undefined;
  canChange: boolean;
  onSaved: (patch: Partial<ServerSettings>) => void;
}) {
  const write = useSettingWrite();
  const known = props.settings !== undefined;
  const value = props.settings?.[props.row.key] === true;
  return (
    <SettingSwitch
      label={props.row.label}
      checked={value}
      disabled={!props.settings || write.busy || !props.canChange}
      explanation={!known ? "Loading…" : value ? props.row.on : props.row.off}
      status={write.status}
      onChange={() =>
        void write.run(
          () => serverSettingsApi.patch(props.serverUrl, { [props.row.key]: !value } as SettingsPatch),
          () => props.onSaved({ [props.row.key]: !value }),
        )
      }
    />
  );
}

function ChannelChoice(props: {
  label: string;
  text: string;
  noneLabel: string;
  value: string | null | undefined;
  channels: TextChannel[];
  disabled: boolean;
  onChoose: (id: string | null) => Promise<void>;
  status: Parameters<typeof StatusLine>[0]["status"];
}) {
  return (
    <div className="setting-row">
      <div className="admin-strong">{props.label}</div>
      <div className="muted-text setting-channel-text">{props.text}</div>
      <select
        aria-label={props.label}
        value={props.value ?? ""}
        disabled={props.disabled || props.value === undefined}
        onChange={(event) => void props.onChoose(event.target.value === "" ? null : event.target.value)}
        className={fieldClass("admin")}
      >
        <option value="">{props.noneLabel}</option>
        {props.channels.map((c) => (
          <option key={c.id} value={c.id}>
            #{c.name}
          </option>
        ))}
      </select>
      <StatusLine status={props.status} />
    </div>
  );
}

export function ModerationTab(props: { serverUrl: string }) {
  const { serverUrl } = props;
  const [settings, setSettings] = useState<ServerSettings | null | undefined>(undefined);
  const [eventsChannel, setEventsChannel] = useState<string | null | undefined>(undefined);
  const [canChange, setCanChange] = useState(false);
  const [channels, setChannels] = useState<TextChannel[]>([]);
  const [history, setHistory] = useState<SettingHistoryEntry[]>([]);
  const serverMessages = useSettingWrite();
  const events = useSettingWrite();

  const loadHistory = useCallback(async () => {
    const list = await serverSettingsApi.history(serverUrl);
    if (list) setHistory(list);
  }, [serverUrl]);

  useEffect(() => {
    let live = true;
    void Promise.all([serverSettingsApi.get(serverUrl), permissionsApi.mine(serverUrl), adminRead(serverUrl, "/channels")]).then(
      ([value, standing, channelList]) => {
        if (!live) return;
        setSettings(value);
        setCanChange(standing !== null && (standing.role === "owner" || standing.permissions.includes("manage_server")));
        setChannels(channelList.ok ? textChannels(channelList.body) : []);
      },
    );
    // The events row reads its own value.
    void serverSettingsApi.get(serverUrl).then((value) => {
      if (live) setEventsChannel(value ? value.eventsChannelId : undefined);
    });
    void serverSettingsApi.history(serverUrl).then((list) => {
      if (live && list) setHistory(list);
    });
    return () => {
      live = false;
    };
  }, [serverUrl]);

  const saved = (patch: Partial<ServerSettings>) => {
    setSettings((old) => (old ? { ...old, ...patch } : old));
    // The message list follows this setting without waiting for the next load.
    if (patch.showDeletedMessages !== undefined) useAppStore.getState().setShowDeletedMessages(serverUrl, patch.showDeletedMessages);
    void loadHistory();
  };
  const channelName = (id: string) => channels.find((c) => c.id === id)?.name;

  return (
    <div>
      <TabHeading title="Moderation" text="Policies applied when a member leaves or is removed." />
      {SWITCHES.map((row) => (
        <SwitchRow key={row.key} serverUrl={serverUrl} row={row} settings={settings} canChange={canChange} onSaved={saved} />
      ))}
      <ChannelChoice
        label="Server messages channel"
        text="Select which text channel receives server messages or select “No channel” to disable."
        noneLabel="No channel"
        value={settings === undefined || settings === null ? undefined : settings.serverMessagesChannelId}
        channels={channels}
        disabled={!canChange || serverMessages.busy}
        status={serverMessages.status}
        onChoose={async (id) => {
          await serverMessages.run(
            () => serverSettingsApi.patch(serverUrl, { serverMessagesChannelId: id }),
            () => saved({ serverMessagesChannelId: id }),
          );
        }}
      />
      <ChannelChoice
        label="Events channel"
        text="Events, their reminders, “starting now” and cancellations are posted here. Leave it on “Each event picks its own” to let whoever creates an event choose."
        noneLabel="Each event picks its own"
        value={eventsChannel}
        channels={channels}
        disabled={!canChange || events.busy}
        status={events.status}
        onChoose={async (id) => {
          await events.run(
            () => serverSettingsApi.patch(serverUrl, { eventsChannelId: id }),
            () => setEventsChannel(id),
          );
        }}
      />
      {!canChange && <div className="muted-text settings-only-note">{ONLY_SERVER_SETTINGS}</div>}
      {history.length > 0 && (
        <div data-testid="setting-history" className="admin-section">
          <h3 className="admin-section-title">Change history</h3>
          {history.map((entry, index) => {
            const change = historyChangeText(entry, channelName);
            return (
              <div key={entry.id || index} className="setting-history-row">
                <span className={`setting-change setting-change-${change.tone}`}>{change.text}</span>
                <span className="admin-muted">{historyActorText(entry)}</span>
                <span className="admin-muted">{new Date(entry.timestamp).toLocaleString()}</span>
              </div>
            );
          })}
        </div>
      )}
      <BanList serverUrl={serverUrl} />
    </div>
  );
}
