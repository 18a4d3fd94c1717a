// The bar above a channel: its name and description, search, member list and the
// connection quality indicator.
import { useState } from "react";
import { Search, Users } from "lucide-react";
import type { Channel } from "../../core/store/appStore";
import { QUALITY_LOOK, qualityOf, qualityText, UNLIT_BAR_COLOR } from "./connectionQuality";
import { useConnectionQuality } from "./useConnectionQuality";
import "../../core/widgets/looks.css";
import "./channels.css";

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
      className="connection-quality"
    >
      {[1, 2, 3, 4].map((bar) => (
        <span
          key={bar}
          data-lit={bar <= look.bars ? "true" : "false"}
          className="connection-quality-bar"
          style={{ height: 3 + bar * 3, background: bar <= look.bars ? look.color : UNLIT_BAR_COLOR, opacity: bar <= look.bars ? 1 : 0.35 }}
        />
      ))}
      {showLabel && <span className="connection-quality-label">{qualityText(latency)}</span>}
    </button>
  );
}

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
    <header data-testid="channel-header" className="channel-header">
      <div className="channel-header-name">{props.channel ? `# ${props.channel.name}` : ""}</div>
      {props.channel?.description && (
        <div className="channel-header-topic ellipsis">
          {props.channel.description}
        </div>
      )}
      <div className="channel-header-actions">
        <button type="button" aria-label="Search messages" aria-pressed={props.searchOpen} onClick={props.onToggleSearch} className="channel-header-toggle">
          <Search size={18} />
        </button>
        <button
          type="button"
          aria-label="Toggle member list"
          aria-pressed={props.memberListOpen}
          onClick={props.onToggleMembers}
          className="channel-header-toggle"
        >
          <Users size={18} />
        </button>
        <QualityIndicator latency={latency} />
      </div>
    </header>
  );
}
