// The dialogs the server menu opens besides the settings: join requests, upcoming events,
// creating an event and the emoji manager. The channel sidebar mounts this once and tells it
// which one is open.
import type { Channel } from "../../core/store/appStore";
import { EmojiManager } from "../customEmoji/EmojiManager";
import { JoinRequestsDialog } from "../joinRequests/JoinRequestsDialog";
import { CreateEventDialog } from "./CreateEventDialog";
import { UpcomingEventsDialog } from "./UpcomingEventsDialog";

export type ServerMenuDialog = "join-requests" | "upcoming-events" | "create-event" | "emoji";

export function ServerMenuDialogs(props: {
  open: ServerMenuDialog | null;
  onClose: () => void;
  serverUrl: string;
  serverName: string;
  channels: readonly Channel[];
  currentChannelId: string | null;
}) {
  return (
    <>
      <JoinRequestsDialog open={props.open === "join-requests"} onClose={props.onClose} serverUrl={props.serverUrl} serverName={props.serverName} />
      <UpcomingEventsDialog open={props.open === "upcoming-events"} onClose={props.onClose} serverUrl={props.serverUrl} />
      <CreateEventDialog
        open={props.open === "create-event"}
        onClose={props.onClose}
        serverUrl={props.serverUrl}
        channels={props.channels}
        currentChannelId={props.currentChannelId}
      />
      {props.open === "emoji" && <EmojiManager serverUrl={props.serverUrl} onClose={props.onClose} />}
    </>
  );
}
