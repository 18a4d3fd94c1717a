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
import "../../core/widgets/looks.css";
import "./settings.css";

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
    <div data-testid="user-row" className="user-panel">
      <div className="user-panel-names">
        <button
          type="button"
          title="Edit Profile"
          onClick={() => ui.openEditProfile(identity.username)}
          className="user-panel-button user-panel-profile"
        >
          <AvatarImage src={identity.pfp} fallback={defaultAvatarFor(identity.publicKey)} size={28} />
          <span className="ellipsis">{identity.username}</span>
        </button>
        <StatusPicker serverUrl={activeServerUrl} />
      </div>
      {isDesktopHost && (
        <button type="button" className="user-panel-button" aria-label="Report a bug" title="Report a bug" onClick={ui.openReportBug}>
          <Bug size={16} />
        </button>
      )}
      <button type="button" className="user-panel-button" aria-label="Settings" title="Settings (Ctrl+,)" onClick={ui.openSettings}>
        <Settings size={16} />
      </button>
    </div>
  );
}
