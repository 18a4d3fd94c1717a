// The dialogs of the dialog store that this folder owns: settings, keyboard shortcuts and
// the profile editor. The application version is read once.
import { useEffect, useState } from "react";
import { appVersion, isDesktopHost } from "../../core/hostBridge";
import { EditProfileDialog } from "./EditProfileDialog";
import { KeyConfigDialog } from "./KeyConfigDialog";
import type { SettingsSection } from "./settingsCatalogue";
import { SettingsDialog } from "./SettingsDialog";
import { useUiStore } from "./uiStore";

let versionRead: Promise<string> | null = null;

function readAppVersion(): Promise<string> {
  if (!isDesktopHost) return Promise.resolve("");
  versionRead ??= appVersion().then(
    (version) => (typeof version === "string" ? version : ""),
    () => "",
  );
  return versionRead;
}

export function useAppVersion(): string {
  const [version, setVersion] = useState("");
  useEffect(() => {
    let live = true;
    void readAppVersion().then((v) => live && setVersion(v));
    return () => {
      live = false;
    };
  }, []);
  return version;
}

export function SettingsDialogs(props: { extraSettingsSections?: readonly SettingsSection[] }) {
  const version = useAppVersion();
  const showSettings = useUiStore((s) => s.showSettings);
  const showKeyConfig = useUiStore((s) => s.showKeyConfig);
  const ui = useUiStore.getState();
  const over = (
    <>
      <EditProfileDialog />
      <KeyConfigDialog open={showKeyConfig} onClose={() => ui.setShowKeyConfig(false)} />
    </>
  );
  // Opened from the settings, the profile editor and the shortcuts stack over them as their children.
  if (!showSettings) return over;
  return (
    <SettingsDialog open onClose={() => ui.setShowSettings(false)} appVersion={version} extraSections={props.extraSettingsSections}>
      {over}
    </SettingsDialog>
  );
}
