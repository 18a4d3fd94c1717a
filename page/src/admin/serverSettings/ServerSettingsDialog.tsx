// The server settings: a full-window overlay with the tabs the viewer's permissions reach.
import { useEffect, useState } from "react";
import { X } from "lucide-react";
import { useMyPermissions } from "../../core/permissions";
import { DialogLayer, panelProps } from "../../core/widgets/DialogLayer";
import { serverSettingsApi } from "./serverSettingsApi";
import { pickSettingsTab, tabLabel, visibleSettingsTabs } from "../../core/permissions/settingsTabs";
import { SETTINGS_TAB_VIEWS } from "./tabViews";
import "./serverSettings.css";

export interface ServerSettingsDialogProps {
  open: boolean;
  onClose: () => void;
  serverUrl: string;
  initialTab?: string | null;
}

export function ServerSettingsDialog(props: ServerSettingsDialogProps) {
  if (!props.open) return null;
  return <OpenDialog {...props} />;
}

// Mounted anew on every opening, so the tab and the version start over each time.
function OpenDialog(props: ServerSettingsDialogProps) {
  const { serverUrl, onClose } = props;
  const held = useMyPermissions(serverUrl);
  const [selected, setSelected] = useState<string>(props.initialTab ?? "integrations");
  const [version, setVersion] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    void serverSettingsApi.get(serverUrl).then((settings) => {
      if (live && settings?.serverVersion) setVersion(settings.serverVersion);
    });
    return () => {
      live = false;
    };
  }, [serverUrl]);

  const tabs = visibleSettingsTabs(held);
  const shown = pickSettingsTab(selected, held);
  const View = shown ? SETTINGS_TAB_VIEWS[shown] : null;

  // Escape closes the settings only when no dialog or menu opened from them is open.
  return (
    <DialogLayer
      onDismiss={onClose}
      escapeCloses
      zIndex={105000}
      className="server-settings-layer"
      testId="server-settings"
      backdropClassName="server-settings-backdrop"
      backdropTestId="server-settings-backdrop"
    >
      <div {...panelProps} role="dialog" aria-modal="true" aria-label="Server Settings" className="server-settings-panel">
        <nav className="server-settings-nav">
          <div className="server-settings-nav-title">Server Settings</div>
          {tabs.map((id) => (
            <button
              key={id}
              type="button"
              aria-current={id === shown ? "page" : undefined}
              onClick={() => setSelected(id)}
              className="server-settings-tab"
            >
              {tabLabel(id)}
            </button>
          ))}
          <div className="server-settings-nav-gap" />
          {version && <div className="server-settings-version">Server version {version}</div>}
        </nav>
        <main className="server-settings-main">
          {View ? <View key={shown} serverUrl={serverUrl} /> : <div className="server-settings-none">You don’t have access to any server settings.</div>}
        </main>
        <button type="button" aria-label="Close" onClick={onClose} className="server-settings-close">
          <X size={16} />
        </button>
      </div>
    </DialogLayer>
  );
}
