// The mark of a channel's type beside its name.
import { Clapperboard, Globe, Hash, Palette, Volume2 } from "lucide-react";
import "./channelAccess.css";

export function ChannelTypeIcon({ type }: { type: string }) {
  const Icon = type === "voice" ? Volume2 : type === "canvas" ? Palette : type === "embed" ? Globe : type === "watch" ? Clapperboard : Hash;
  return <Icon size={14} aria-hidden="true" className="channel-type-icon" />;
}
