// GET /server-settings once per mount; an answer after unmount is ignored. `undefined` while
// loading, null when the fetch failed.
import { useEffect, useState } from "react";
import { serverSettingsApi, type ServerSettings } from "./serverSettingsApi";

export function useServerSettings(serverUrl: string) {
  const [settings, setSettings] = useState<ServerSettings | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    setSettings(undefined);
    void serverSettingsApi.get(serverUrl).then((value) => {
      if (live) setSettings(value);
    });
    return () => {
      live = false;
    };
  }, [serverUrl]);
  return [settings, setSettings] as const;
}
