// The user's own row at the foot of the sidebar: picture and name (the profile editor), the
// bug report where the desktop host runs the page, settings, and the presence status picker.
import { useEffect } from "react";
import { Bug, Settings } from "lucide-react";
import { isDesktopHost } from "../../core/hostBridge";
import { useAppStore } from "../../core/store/appStore";
import { useIdentity } from "../../identity";
import { StatusPicker } from "../presence";
import { AvatarImage, defaultAvatarFor } from "./avatar";
import { useUiStore } from "./uiStore";

const iconButton = {
  border: "none",
  borderRadius: 4,
  padding: 6,
  display: "flex",
  background: "transparent",
  color: "var(--color, #eee)",
  cursor: "pointer",
} as const;

/** Ctrl+, (the usual desktop key for preferences) opens the settings. */
export const isSettingsShortcut = (event: KeyboardEvent) =>
  event.key === "," && (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey;

export function useSettingsShortcut() {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || !isSettingsShortcut(event)) return;
      event.preventDefault();
      useUiStore.getState().openSettings();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}

export function UserPanel() {
  const { identity } = useIdentity();
  const ui = useUiStore();
  const activeServerUrl = useAppStore((s) => s.activeServerUrl);
  return (
    <div
      data-testid="user-row"
      style={{
        display: "flex",
        alignItems: "center",
        gap: 2,
        padding: "6px 8px",
        borderTop: "1px solid var(--borderColor, #2e2e2e)",
        background: "var(--color3, #1c1c1c)",
        fontSize: 12,
      }}
    >
      <div style={{ flex: 1, minWidth: 0, display: "flex", flexDirection: "column" }}>
        <button
          type="button"
          title="Edit Profile"
          onClick={() => ui.openEditProfile(identity.username)}
          style={{ ...iconButton, alignItems: "center", gap: 8, minWidth: 0, padding: "2px 4px", fontSize: 13, fontWeight: 600 }}
        >
          <AvatarImage src={identity.pfp} fallback={defaultAvatarFor(identity.publicKey)} size={28} />
          <span style={{ overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>{identity.username}</span>
        </button>
        <StatusPicker serverUrl={activeServerUrl} />
      </div>
      {isDesktopHost && (
        <button type="button" style={iconButton} aria-label="Report a bug" title="Report a bug" onClick={ui.openReportBug}>
          <Bug size={16} />
        </button>
      )}
      <button type="button" style={iconButton} aria-label="Settings" title="Settings (Ctrl+,)" onClick={ui.openSettings}>
        <Settings size={16} />
      </button>
    </div>
  );
}
