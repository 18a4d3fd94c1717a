// Stands in for the administration work's server menu, which replaces it. It keeps the
// entries that need no administration dialog; the others arrive with that work.
import { useState } from "react";
import { ChevronDown, ChevronUp } from "lucide-react";
import { RoleGatedMenu, type RoleGatedOption } from "../../core/widgets";
import type { MyRole } from "../../core/store/appStore";
import { SETTINGS_PERMISSIONS, ServerSettingsDialog } from "./ServerSettingsDialog";

export interface ServerMenuProps {
  serverName: string;
  serverUrl: string;
  isOwner: boolean;
  role: MyRole | null;
  permissions: ReadonlySet<string>;
  hideMuted: boolean;
  onToggleHideMuted: () => void;
  onLeave: () => void;
}

export function ServerMenu(props: ServerMenuProps) {
  const [settingsOpen, setSettingsOpen] = useState(false);
  const options: RoleGatedOption[] = [
    { label: "Server Settings", minPermission: [...SETTINGS_PERMISSIONS], action: () => setSettingsOpen(true) },
    { label: "Copy Server Address", action: () => void navigator.clipboard?.writeText(props.serverUrl).catch(() => {}) },
    { label: props.hideMuted ? "Show Muted Channels" : "Hide Muted Channels", action: props.onToggleHideMuted },
  ];
  if (!props.isOwner) options.push({ label: "Leave Server", destructive: true, action: props.onLeave });
  return (
    <>
      <RoleGatedMenu
        options={options}
        currentRole={props.role}
        permissions={props.permissions}
        trigger={({ toggle, isOpen }) => (
          <button
            type="button"
            data-testid="server-menu"
            onClick={toggle}
            style={{
              height: 50,
              width: "100%",
              flexShrink: 0,
              display: "flex",
              alignItems: "center",
              justifyContent: "space-between",
              padding: "0 16px",
              border: "none",
              borderBottom: "1px solid var(--borderColor, #2e2e2e)",
              background: "transparent",
              color: "var(--color12, #f2f2f2)",
              fontWeight: 700,
              fontSize: 15,
              cursor: "pointer",
            }}
          >
            <span style={{ overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>{props.serverName}</span>
            {isOpen ? <ChevronUp size={16} /> : <ChevronDown size={16} />}
          </button>
        )}
      />
      <ServerSettingsDialog open={settingsOpen} serverUrl={props.serverUrl} onClose={() => setSettingsOpen(false)} />
    </>
  );
}
