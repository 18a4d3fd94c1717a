// The server settings: a full-window overlay with the tabs the viewer's permissions reach.
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { useMyPermissions } from "../../core/permissions";
import { layerProps, useDialogFocus } from "../../core/widgets/layers";
import { LayerNode, LayerTree, useLayerNode } from "../../core/widgets/layerTree";
import { MUTED } from "../adminUi";
import { serverSettingsApi } from "./serverSettingsApi";
import { pickSettingsTab, tabLabel, visibleSettingsTabs } from "../../core/permissions/settingsTabs";
import { SETTINGS_TAB_VIEWS } from "./tabViews";

export interface ServerSettingsDialogProps {
  open: boolean;
  onClose: () => void;
  serverUrl: string;
  initialTab?: string | null;
}

export function ServerSettingsDialog(props: ServerSettingsDialogProps) {
  if (!props.open) return null;
  return createPortal(
    <LayerTree>
      <OpenDialog {...props} />
    </LayerTree>,
    document.body,
  );
}

// Mounted anew on every opening, so the tab and the version start over each time.
function OpenDialog(props: ServerSettingsDialogProps) {
  const { serverUrl, onClose } = props;
  const held = useMyPermissions(serverUrl);
  const [selected, setSelected] = useState<string>(props.initialTab ?? "integrations");
  const [version, setVersion] = useState<string | null>(null);
  const panel = useRef<HTMLDivElement>(null);
  useDialogFocus(panel, true);

  useEffect(() => {
    let live = true;
    void serverSettingsApi.get(serverUrl).then((settings) => {
      if (live && settings?.serverVersion) setVersion(settings.serverVersion);
    });
    return () => {
      live = false;
    };
  }, [serverUrl]);

  // Escape closes the settings only when no dialog or menu opened from them is open.
  const nodeId = useLayerNode(true, onClose);

  const tabs = visibleSettingsTabs(held);
  const shown = pickSettingsTab(selected, held);
  const View = shown ? SETTINGS_TAB_VIEWS[shown] : null;

  return (
    <LayerNode id={nodeId}>
      <div data-testid="server-settings" {...layerProps} style={{ position: "fixed", inset: 0, zIndex: 105000, display: "flex" }}>
        <div data-testid="server-settings-backdrop" onClick={onClose} style={{ position: "absolute", inset: 0, background: "rgba(0,0,0,0.6)" }} />
        <div
          ref={panel}
          tabIndex={-1}
          role="dialog"
          aria-modal="true"
          aria-label="Server Settings"
          style={{
            outline: "none",
            position: "relative",
            margin: "auto",
            width: "min(1000px, 94vw)",
            height: "min(720px, 90vh)",
            display: "flex",
            background: "var(--background, #1a1a1a)",
            color: "var(--color, #eee)",
            border: "1px solid var(--borderColor, #333)",
            borderRadius: 12,
            overflow: "hidden",
          }}
        >
          <nav
            style={{
              width: 210,
              flexShrink: 0,
              display: "flex",
              flexDirection: "column",
              padding: 12,
              gap: 2,
              background: "var(--color2, #141414)",
              borderRight: "1px solid var(--borderColor, #2e2e2e)",
            }}
          >
            <div style={{ fontWeight: 700, fontSize: 12, textTransform: "uppercase", color: MUTED, padding: "4px 8px 8px" }}>
              Server Settings
            </div>
            {tabs.map((id) => (
              <button
                key={id}
                type="button"
                aria-current={id === shown ? "page" : undefined}
                onClick={() => setSelected(id)}
                style={{
                  textAlign: "left",
                  padding: "6px 8px",
                  borderRadius: 6,
                  border: "none",
                  cursor: "pointer",
                  fontSize: 14,
                  color: "inherit",
                  background: id === shown ? "var(--backgroundHover, #2a2a2a)" : "transparent",
                  fontWeight: id === shown ? 600 : 400,
                }}
              >
                {tabLabel(id)}
              </button>
            ))}
            <div style={{ flex: 1 }} />
            {version && <div style={{ fontSize: 12, color: MUTED, padding: 8 }}>Server version {version}</div>}
          </nav>
          <main style={{ flex: 1, minWidth: 0, overflowY: "auto", padding: "20px 24px" }}>
            {View ? <View key={shown} serverUrl={serverUrl} /> : <div style={{ color: MUTED }}>You don’t have access to any server settings.</div>}
          </main>
          <button
            type="button"
            aria-label="Close"
            onClick={onClose}
            style={{
              position: "absolute",
              top: 12,
              right: 12,
              width: 30,
              height: 30,
              borderRadius: 15,
              border: "none",
              background: "var(--backgroundHover, #2a2a2a)",
              color: "inherit",
              cursor: "pointer",
              display: "flex",
              alignItems: "center",
              justifyContent: "center",
            }}
          >
            <X size={16} />
          </button>
        </div>
      </div>
    </LayerNode>
  );
}
