// One bar under the main screen's navigation: a finished server update, then the desktop
// program's update, then an available server update.
import type { ReactNode } from "react";
import { CircleCheck, RefreshCw } from "lucide-react";
import { useAppUpdate, type AppUpdate } from "./useAppUpdate";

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
      style={{
        position: "relative",
        zIndex: 1000,
        display: "flex",
        alignItems: "center",
        gap: 8,
        padding: "var(--space-3, 8px) var(--space-4, 16px)",
        borderRadius: "var(--radius-4, 8px)",
        border: `1px solid ${tone.border}`,
        background: tone.background,
        color: tone.color,
      }}
    >
      <span style={{ display: "flex", flexShrink: 0 }}>{message.icon}</span>
      <span style={{ flex: 1, fontSize: "var(--font-size-3, 13px)", fontWeight: 600 }}>{message.text}</span>
      {message.button && (
        <button
          type="button"
          onClick={message.button.onPress}
          style={{
            padding: "4px 12px",
            borderRadius: 6,
            border: message.button.plain ? "1px solid currentColor" : "none",
            background: message.button.plain ? "transparent" : "rgba(255,255,255,0.9)",
            color: message.button.plain ? tone.color : "#031a05",
            fontWeight: 600,
            cursor: "pointer",
          }}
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
