// The dialogs the server menu opens besides the settings: join requests, upcoming events,
// creating an event and the emoji manager. The channel sidebar mounts this once and tells it
// which one is open. Each loads when first opened.
import { lazy, Suspense } from "react";
import type { Channel } from "../../core/store/appStore";
import { OnceOpened } from "../../core/widgets";

const EmojiManager = lazy(() => import("../customEmoji/EmojiManager").then((m) => ({ default: m.EmojiManager })));
const JoinRequestsDialog = lazy(() => import("../joinRequests/JoinRequestsDialog").then((m) => ({ default: m.JoinRequestsDialog })));
const CreateEventDialog = lazy(() => import("./CreateEventDialog").then((m) => ({ default: m.CreateEventDialog })));
const UpcomingEventsDialog = lazy(() => import("./UpcomingEventsDialog").then((m) => ({ default: m.UpcomingEventsDialog })));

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
      <OnceOpened open={props.open === "join-requests"}>
        <JoinRequestsDialog open={props.open === "join-requests"} onClose={props.onClose} serverUrl={props.serverUrl} serverName={props.serverName} />
      </OnceOpened>
      <OnceOpened open={props.open === "upcoming-events"}>
        <UpcomingEventsDialog open={props.open === "upcoming-events"} onClose={props.onClose} serverUrl={props.serverUrl} />
      </OnceOpened>
      <OnceOpened open={props.open === "create-event"}>
        <CreateEventDialog
          open={props.open === "create-event"}
          onClose={props.onClose}
          serverUrl={props.serverUrl}
          channels={props.channels}
          currentChannelId={props.currentChannelId}
        />
      </OnceOpened>
      {props.open === "emoji" && (
        <Suspense fallback={null}>
          <EmojiManager serverUrl={props.serverUrl} onClose={props.onClose} />
        </Suspense>
      )}
    </>
  );
}
