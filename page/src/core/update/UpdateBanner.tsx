// One bar under the main screen's navigation: a finished server update, then the desktop
// program's update, then an available server update.
import type { CSSProperties, ReactNode } from "react";
import { CircleCheck, RefreshCw } from "lucide-react";
import { useAppUpdate, type AppUpdate } from "./useAppUpdate";
import "./update.css";

interface BannerMessage {
  tone: "green" | "blue";
  icon: ReactNode;
  text: string;
  button?: { label: string; plain?: boolean; onPress: () => void };
}

const TONES = {
  green: { background: "var(--green9, #30a46c)", border: "var(--green7, #236e4a)", color: "#ffffff" },
  blue: { background: "var(--blue9, #5865f2)", border: "var(--blue7, #205d9e)", color: "#031a05" },
};

export function chooseBannerMessage(update: AppUpdate): BannerMessage | null {
  if (update.serverUpdateDone) {
    return {
      tone: "green",
      icon: <CircleCheck size={16} />,
      text: `Server updated — now running v${update.serverUpdateDone}`,
      button: { label: "Dismiss", plain: true, onPress: update.dismissServerUpdateDone },
    };
  }
  if (update.availableVersion) {
    return {
      tone: "blue",
      icon: <RefreshCw size={16} />,
      text: update.installing ? "Installing update…" : `Update available — v${update.availableVersion}`,
      button: update.installing ? undefined : { label: "Install & Restart", onPress: () => void update.installUpdate() },
    };
  }
  if (update.serverUpdateAvailable) {
    const latest = update.serverLatestVersion ? ` — v${update.serverLatestVersion}` : "";
    return {
      tone: "blue",
      icon: <RefreshCw size={16} />,
      text: update.serverUpdating ? "Updating server…" : `Server update available${latest}`,
      button: update.serverUpdating
        ? undefined
        : { label: "Update Server", onPress: () => void update.installServerUpdate() },
    };
  }
  return null;
}

export function UpdateBannerView({ message }: { message: BannerMessage | null }) {
  if (!message) return null;
  const tone = TONES[message.tone];
  return (
    <div
      role="status"
      data-testid="update-banner"
      className="update-banner"
      style={{ "--banner-border": tone.border, "--banner-background": tone.background, "--banner-color": tone.color } as CSSProperties}
    >
      <span className="update-banner-icon">{message.icon}</span>
      <span className="update-banner-text">{message.text}</span>
      {message.button && (
        <button
          type="button"
          onClick={message.button.onPress}
          className={message.button.plain ? "update-banner-button update-banner-button-plain" : "update-banner-button"}
        >
          {message.button.label}
        </button>
      )}
    </div>
  );
}

export function UpdateBanner() {
  const update = useAppUpdate();
  return <UpdateBannerView message={chooseBannerMessage(update)} />;
}
