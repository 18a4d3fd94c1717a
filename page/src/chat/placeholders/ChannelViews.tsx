// Placeholders for the views of channels other than text ones; their own work replaces each.
import { CanvasView as CanvasChannelView } from "../canvas/CanvasView";
import { EmbedView as WebPageView } from "../embed/EmbedView";
import { useChatViewStore } from "../navigation/viewStore";
import { WatchView } from "../watch/WatchView";
import { VoiceChannelView as VoiceChannelScreen } from "../../voice/views/VoiceChannelView";

export function VoiceChannelView(props: { channelName: string; participantCount: number }) {
  const selection = useChatViewStore((s) => s.selection);
  if (!selection?.channelId) return null;
  return <VoiceChannelScreen serverUrl={selection.serverUrl} channelId={selection.channelId} channelName={props.channelName} />;
}

// The shown channel is the selection of the loaded server.
export function CanvasView(props: { channelName: string }) {
  const selection = useChatViewStore((s) => s.selection);
  if (!selection?.channelId) return null;
  return <CanvasChannelView serverUrl={selection.serverUrl} channelId={selection.channelId} channelName={props.channelName} />;
}

export function EmbedView(props: { channelName: string; kind: "embed" | "watch" }) {
  const selection = useChatViewStore((s) => s.selection);
  if (!selection?.channelId) return null;
  const View = props.kind === "watch" ? WatchView : WebPageView;
  return <View key={selection.channelId} serverUrl={selection.serverUrl} channelId={selection.channelId} channelName={props.channelName} />;
}

// The search panel lives with the search work.
export { ServerSearchPanel as SearchPanel } from "../search/ServerSearchPanel";
