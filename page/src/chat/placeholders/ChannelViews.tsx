// Placeholders for the views of channels other than text ones; their own work replaces each.
import { CanvasView as CanvasChannelView } from "../canvas/CanvasView";
import { useChatViewStore } from "../navigation/viewStore";
import { Placeholder } from "./Placeholder";
import { callsSupported, NO_CALLS_TEXT } from "./voiceCall";

export function VoiceChannelView(props: { channelName: string; participantCount: number }) {
  return (
    <Placeholder testId="voice-view" title={props.channelName}>
      {`${props.participantCount} connected. `}
      {callsSupported() ? "Double-press the channel in the list to join the call." : NO_CALLS_TEXT}
    </Placeholder>
  );
}

// The shown channel is the selection of the loaded server.
export function CanvasView(props: { channelName: string }) {
  const selection = useChatViewStore((s) => s.selection);
  if (!selection?.channelId) return null;
  return <CanvasChannelView serverUrl={selection.serverUrl} channelId={selection.channelId} channelName={props.channelName} />;
}

export function EmbedView(props: { channelName: string; kind: "embed" | "watch" }) {
  return (
    <Placeholder testId={props.kind === "watch" ? "watch-view" : "embed-view"} title={props.channelName}>
      {props.kind === "watch" ? "Watching videos together will happen here." : "The channel's web page will be shown here."}
    </Placeholder>
  );
}

export function SearchPanel(props: { onClose: () => void }) {
  return (
    <aside data-testid="search-panel" style={{ width: 320, flexShrink: 0, display: "flex", flexDirection: "column", borderLeft: "1px solid var(--borderColor, #2e2e2e)" }}>
      <button type="button" onClick={props.onClose} style={{ alignSelf: "flex-end", margin: 8, border: "none", background: "transparent", color: "inherit", cursor: "pointer" }}>
        Close
      </button>
      <Placeholder testId="search-placeholder" title="Search messages">
        Searching this server's messages will be here.
      </Placeholder>
    </aside>
  );
}
