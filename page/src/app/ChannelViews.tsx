// What the selected channel shows, by its kind: messages, a board, a web page, a watch
// party or the voice room.
import { useAppStore } from "../core/store/appStore";
import { TextChannelView, useChatViewStore, type ChannelViewProps } from "../chat";
import { lazyView } from "./lazyView";

// The views of the other kinds load when a channel of that kind is first opened.
const CanvasChannelView = lazyView(() => import("../chat/canvas/CanvasView").then((m) => m.CanvasView));
const WebPageView = lazyView(() => import("../chat/embed/EmbedView").then((m) => m.EmbedView));
const WatchView = lazyView(() => import("../chat/watch/WatchView").then((m) => m.WatchView));
const VoiceChannelScreen = lazyView(() => import("../voice/views/VoiceChannelView").then((m) => m.VoiceChannelView));

const NO_PARTICIPANTS: string[] = [];

function VoiceChannelView(props: { channelName: string; participantCount: number }) {
  const selection = useChatViewStore((s) => s.selection);
  if (!selection?.channelId) return null;
  return <VoiceChannelScreen serverUrl={selection.serverUrl} channelId={selection.channelId} channelName={props.channelName} />;
}

// The shown channel is the selection of the loaded server.
function CanvasView(props: { channelName: string }) {
  const selection = useChatViewStore((s) => s.selection);
  if (!selection?.channelId) return null;
  return <CanvasChannelView serverUrl={selection.serverUrl} channelId={selection.channelId} channelName={props.channelName} />;
}

function EmbedView(props: { channelName: string; kind: "embed" | "watch" }) {
  const selection = useChatViewStore((s) => s.selection);
  if (!selection?.channelId) return null;
  const View = props.kind === "watch" ? WatchView : WebPageView;
  return <View key={selection.channelId} serverUrl={selection.serverUrl} channelId={selection.channelId} channelName={props.channelName} />;
}

export function ChannelView({ serverUrl, channel }: ChannelViewProps) {
  const id = String(channel.id);
  const participants = useAppStore((s) => s.cache[serverUrl]?.voiceParticipants?.[id] ?? NO_PARTICIPANTS);
  switch (channel.type) {
    case "text":
      return <TextChannelView serverUrl={serverUrl} channel={channel} />;
    case "canvas":
      return <CanvasView channelName={channel.name} />;
    case "embed":
    case "watch":
      return <EmbedView channelName={channel.name} kind={channel.type} />;
    default:
      return <VoiceChannelView channelName={channel.name} participantCount={participants.length} />;
  }
}
