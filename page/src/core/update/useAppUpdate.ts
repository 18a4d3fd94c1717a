// The state behind the update banner: the desktop program's update through the host, and
// the open community server's self-update for users who hold "update_server" there.
import { useCallback, useEffect, useRef, useState } from "react";
import { isDesktopHost } from "../hostBridge";
import { useHasPermission } from "../permissions/useMyPermissions";
import { useAppStore } from "../store/appStore";
import { checkDesktopUpdateOnce, installDesktopUpdate } from "./desktopCheck";
import { runServerInstall } from "./serverInstall";
import { readServerUpdateStatus, requestServerRestart, type ServerUpdateInfo } from "./serverStatus";

export interface AppUpdate {
  availableVersion: string | null;
  installing: boolean;
  installUpdate: () => Promise<void>;
  serverUpdateAvailable: boolean;
  serverLatestVersion: string | null;
  serverUpdating: boolean;
  serverUpdateDone: string | null;
  dismissServerUpdateDone: () => void;
  installServerUpdate: () => Promise<void>;
  // Mobile builds only; never active in the desktop web view.
  nativeUpdateAvailable: boolean;
  nativeInstalling: boolean;
  nativeUpdateError: string | null;
  installNativeUpdate: () => Promise<void>;
  nativeReinstall: boolean;
}

const IDLE = { updating: false, doneVersion: null };
const nothing = async () => {};

export function useAppUpdate(): AppUpdate {
  const activeServerUrl = useAppStore((state) => state.activeServerUrl);
  const status = useAppStore((state) => (activeServerUrl ? state.serverUpdateStatus[activeServerUrl] : undefined));
  const canUpdateServer = useHasPermission(activeServerUrl, "update_server");
  const [availableVersion, setAvailableVersion] = useState<string | null>(null);
  const [installing, setInstalling] = useState(false);
  const [serverInfo, setServerInfo] = useState<Record<string, ServerUpdateInfo>>({});
  const availableRef = useRef(availableVersion);
  availableRef.current = availableVersion;

  useEffect(() => {
    if (!isDesktopHost) return;
    let live = true;
    void checkDesktopUpdateOnce().then((version) => {
      if (live && version) setAvailableVersion(version);
    });
    return () => {
      live = false;
    };
  }, []);

  const fetchStatus = useCallback(async (serverUrl: string) => {
    const answer = await readServerUpdateStatus(serverUrl);
    if (!answer) return undefined;
    setServerInfo((old) => ({
      ...old,
      [serverUrl]: { updateAvailable: answer.updateAvailable, latestVersion: answer.latestVersion },
    }));
    return answer.currentVersion;
  }, []);

  useEffect(() => {
    if (activeServerUrl && canUpdateServer) void fetchStatus(activeServerUrl);
  }, [activeServerUrl, canUpdateServer, fetchStatus]);

  const installUpdate = useCallback(async () => {
    setInstalling(true);
    // On success the banner keeps "Installing update…" until the program restarts.
    if (!(await installDesktopUpdate(availableRef.current))) setInstalling(false);
  }, []);

  const installServerUpdate = useCallback(async () => {
    const serverUrl = activeServerUrl;
    if (!serverUrl || !canUpdateServer) return;
    await runServerInstall({
      readCurrentVersion: () => fetchStatus(serverUrl),
      requestRestart: () => requestServerRestart(serverUrl),
      setStatus: (next) => useAppStore.getState().setServerUpdateStatus(serverUrl, next),
    });
  }, [activeServerUrl, canUpdateServer, fetchStatus]);

  const dismissServerUpdateDone = useCallback(() => {
    if (activeServerUrl) useAppStore.getState().setServerUpdateStatus(activeServerUrl, IDLE);
  }, [activeServerUrl]);

  const info = activeServerUrl && canUpdateServer ? serverInfo[activeServerUrl] : undefined;
  return {
    availableVersion,
    installing,
    installUpdate,
    serverUpdateAvailable: info?.updateAvailable ?? false,
    serverLatestVersion: info?.latestVersion ?? null,
    serverUpdating: status?.updating ?? false,
    serverUpdateDone: status?.doneVersion ?? null,
    dismissServerUpdateDone,
    installServerUpdate,
    nativeUpdateAvailable: false,
    nativeInstalling: false,
    nativeUpdateError: null,
    installNativeUpdate: nothing,
    nativeReinstall: false,
  };
}
