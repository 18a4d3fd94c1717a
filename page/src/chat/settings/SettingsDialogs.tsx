// The dialogs of the dialog store that this folder owns: settings, keyboard shortcuts and
// the profile editor. The application version is read once. Each dialog loads when first
// opened; nothing shows meanwhile.
import { lazy, Suspense, useEffect, useState } from "react";
import { appVersion, isDesktopHost } from "../../core/hostBridge";
import { OnceOpened } from "../../core/widgets";
import type { SettingsSection } from "./settingsCatalogue";
import { useUiStore } from "./uiStore";

const EditProfileDialog = lazy(() => import("./EditProfileDialog").then((m) => ({ default: m.EditProfileDialog })));
const KeyConfigDialog = lazy(() => import("./KeyConfigDialog").then((m) => ({ default: m.KeyConfigDialog })));
const SettingsDialog = lazy(() => import("./SettingsDialog").then((m) => ({ default: m.SettingsDialog })));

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
  const showEditProfile = useUiStore((s) => s.showEditUsername);
  const ui = useUiStore.getState();
  const over = (
    <>
      <OnceOpened open={showEditProfile}>
        <EditProfileDialog />
      </OnceOpened>
      <OnceOpened open={showKeyConfig}>
        <KeyConfigDialog open={showKeyConfig} onClose={() => ui.setShowKeyConfig(false)} />
      </OnceOpened>
    </>
  );
  // Opened from the settings, the profile editor and the shortcuts stack over them as their children.
  if (!showSettings) return over;
  return (
    <Suspense fallback={null}>
      <SettingsDialog open onClose={() => ui.setShowSettings(false)} appVersion={version} extraSections={props.extraSettingsSections}>
        {over}
      </SettingsDialog>
    </Suspense>
  );
}
