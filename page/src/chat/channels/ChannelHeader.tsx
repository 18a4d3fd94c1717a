// The bar above a channel: its name and description, search, member list and the
// connection quality indicator.
import { useState } from "react";
import { Search, Users } from "lucide-react";
import type { Channel } from "../../core/store/appStore";
import { QUALITY_LOOK, qualityOf, qualityText, UNLIT_BAR_COLOR } from "./connectionQuality";
import { useConnectionQuality } from "./useConnectionQuality";

export function QualityIndicator({ latency }: { latency: number | null }) {
  const [showLabel, setShowLabel] = useState(false);
  const look = QUALITY_LOOK[qualityOf(latency)];
  return (
    <button
      type="button"
      data-testid="connection-quality"
      aria-label={qualityText(latency)}
      title={qualityText(latency)}
      onClick={() => setShowLabel((shown) => !shown)}
      style={{ display: "flex", alignItems: "flex-end", gap: 2, border: "none", background: "transparent", cursor: "pointer", color: "inherit" }}
    >
      {[1, 2, 3, 4].map((bar) => (
        <span
          key={bar}
          data-lit={bar <= look.bars ? "true" : "false"}
          style={{
            width: 3,
            height: 3 + bar * 3,
            borderRadius: 1,
            background: bar <= look.bars ? look.color : UNLIT_BAR_COLOR,
            opacity: bar <= look.bars ? 1 : 0.35,
          }}
        />
      ))}
      {showLabel && <span style={{ marginLeft: 6, fontSize: 12 }}>{qualityText(latency)}</span>}
    </button>
  );
}

const iconButton = (active: boolean) => ({
  border: "none",
  background: active ? "var(--color4, #242424)" : "transparent",
  color: "var(--color11, #c4c4c4)",
  borderRadius: 6,
  padding: 4,
  cursor: "pointer",
  display: "flex",
});

export function ChannelHeader(props: {
  serverUrl: string;
  channel: Channel | null;
  searchOpen: boolean;
  memberListOpen: boolean;
  onToggleSearch: () => void;
  onToggleMembers: () => void;
}) {
  const latency = useConnectionQuality(props.serverUrl);
  return (
    <header
      data-testid="channel-header"
      style={{
        height: 48,
        flexShrink: 0,
        display: "flex",
        alignItems: "center",
        gap: 12,
        padding: "0 16px",
        borderBottom: "1px solid var(--borderColor, #2e2e2e)",
        boxSizing: "border-box",
      }}
    >
      <div style={{ fontWeight: 700, whiteSpace: "nowrap" }}>{props.channel ? `# ${props.channel.name}` : ""}</div>
      {props.channel?.description && (
        <div style={{ color: "var(--color10, #999)", fontSize: 13, overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>
          {props.channel.description}
        </div>
      )}
      <div style={{ marginLeft: "auto", display: "flex", alignItems: "center", gap: 8 }}>
        <button type="button" aria-label="Search messages" aria-pressed={props.searchOpen} onClick={props.onToggleSearch} style={iconButton(props.searchOpen)}>
          <Search size={18} />
        </button>
        <button
          type="button"
          aria-label="Toggle member list"
          aria-pressed={props.memberListOpen}
          onClick={props.onToggleMembers}
          style={iconButton(props.memberListOpen)}
        >
          <Users size={18} />
        </button>
        <QualityIndicator latency={latency} />
      </div>
    </header>
  );
}
