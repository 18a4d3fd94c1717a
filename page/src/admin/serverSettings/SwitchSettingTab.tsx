// A tab of one server-wide switch, changed by holders of the server-settings permission.
import { useHasPermission } from "../../core/permissions";
import { TabHeading } from "../adminUi";
import { serverSettingsApi, type ServerSettings } from "./serverSettingsApi";
import { ONLY_SERVER_SETTINGS } from "./settingTexts";
import { SettingSwitch } from "./SettingSwitch";
import { useServerSettings } from "./useServerSettings";
import { useSettingWrite } from "./useSettingWrite";
import "./serverSettings.css";

type SwitchKey = "notifyAllMessagesDefault" | "activityEnabled";

function SwitchSettingTab(props: {
  serverUrl: string;
  settingKey: SwitchKey;
  title: string;
  text: string;
  label: string;
  whenOn: string;
  whenOff: string;
  always: string;
}) {
  const [settings, setSettings] = useServerSettings(props.serverUrl);
  const canChange = useHasPermission(props.serverUrl, "manage_server");
  const write = useSettingWrite();
  const value = settings ? settings[props.settingKey] : undefined;
  const change = (next: boolean) =>
    void write.run(
      () => serverSettingsApi.patch(props.serverUrl, { [props.settingKey]: next } as Pick<ServerSettings, SwitchKey>),
      () => setSettings((old) => (old ? { ...old, [props.settingKey]: next } : old)),
    );
  return (
    <div>
      <TabHeading title={props.title} text={props.text} />
      <SettingSwitch
        label={props.label}
        checked={value === true}
        disabled={value === undefined || write.busy || !canChange}
        onChange={change}
        explanation={
          <>
            {value === undefined ? "Loading…" : value ? props.whenOn : props.whenOff}
            <div className="setting-always">{props.always}</div>
          </>
        }
        status={write.status}
      />
      {!canChange && <div className="muted-text settings-only-note">{ONLY_SERVER_SETTINGS}</div>}
    </div>
  );
}

export function NotificationsTab(props: { serverUrl: string }) {
  return (
    <SwitchSettingTab
      serverUrl={props.serverUrl}
      settingKey="notifyAllMessagesDefault"
      title="Notifications"
      text="What members are notified about by default."
      label="Notify members about every message by default"
      whenOn="Members who haven’t chosen for themselves are notified about every message in channels they’re not reading, not just mentions and replies."
      whenOff="Members are notified about mentions and replies only, unless they choose otherwise in their own notification settings."
      always="Anyone can still switch to mentions only or mute individual channels — this only sets the starting point. Turning it on sends a notification to every member for every message, which is a lot on a busy server."
    />
  );
}

export function ActivityTab(props: { serverUrl: string }) {
  return (
    <SwitchSettingTab
      serverUrl={props.serverUrl}
      settingKey="activityEnabled"
      title="Activity"
      text="Let members show what they are doing."
      label="Allow members to share their activity"
      whenOn="Members can choose to show a game, an app or music next to their name, like “Playing Deadlock”."
      whenOff="Off. Nothing about what members are doing is accepted or shown on this server."
      always="Off by default, and every member opts in for themselves and picks what to show. This server keeps none of it: it is held in memory only while they are online, never written to the database, the audit log or any history, and never given to bots. As the operator you can see it live, like everyone else on the server. Turning this off stops showing everything at once."
    />
  );
}
