// The GIF service's key: stored write-only on the server, never read back.
import { useState } from "react";
import { useHasPermission } from "../../core/permissions";
import { useAppStore } from "../../core/store/appStore";
import { StatusLine, TabHeading } from "../adminUi";
import { serverSettingsApi } from "./serverSettingsApi";
import { ONLY_SERVER_SETTINGS } from "./settingTexts";
import { useServerSettings } from "./useServerSettings";
import { useSettingWrite } from "./useSettingWrite";
import { Button, PassphraseField } from "../../core/widgets";
import "./serverSettings.css";

export function IntegrationsTab(props: { serverUrl: string }) {
  const [settings, setSettings] = useServerSettings(props.serverUrl);
  const canChange = useHasPermission(props.serverUrl, "manage_server");
  const [input, setInput] = useState("");
  const write = useSettingWrite("Could not save the API key.");
  const loading = settings === undefined;
  const keySet = settings?.gifApiKeySet === true;
  const disabled = loading || write.busy || !canChange;

  const send = (gifApiKey: string, successText: string) =>
    void write.run(
      () => serverSettingsApi.patch(props.serverUrl, { gifApiKey }),
      () => {
        setInput("");
        setSettings((old) => (old ? { ...old, gifApiKeySet: gifApiKey !== "" } : old));
        // The GIF picker opens or closes for this server at once.
        useAppStore.getState().setGifEnabled(props.serverUrl, gifApiKey !== "");
      },
      successText,
    );

  return (
    <div>
      <TabHeading title="Integrations" text="Configure external service connections." />
      <div className="integration-name">GIF API Key (Klipy)</div>
      <div className="muted-text integration-state">
        {loading ? "Loading…" : keySet ? "A key is currently configured." : "No key set — GIF picker is disabled."}
      </div>
      <div className="integration-key">
        <PassphraseField
          look="admin"
          autoComplete="off"
          value={input}
          disabled={disabled}
          placeholder={keySet ? "Enter new key to replace…" : "Paste API key…"}
          onChange={(event) => setInput(event.target.value)}
          className="integration-key-field"
        />
        <Button size="wide" tone="accent" disabled={disabled || input.trim() === ""} onClick={() => send(input.trim(), "Saved!")}>
          {write.busy ? "Saving…" : "Save Key"}
        </Button>
        {keySet && (
          <Button size="wide" tone="danger" disabled={disabled} onClick={() => send("", "Cleared.")}>
            Clear Key
          </Button>
        )}
      </div>
      <StatusLine status={write.status} />
      {!canChange && <div className="muted-text settings-only-note">{ONLY_SERVER_SETTINGS}</div>}
    </div>
  );
}
