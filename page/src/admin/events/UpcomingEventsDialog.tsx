// The server's upcoming events, each cancellable by those allowed to.
import { useCallback, useEffect, useState } from "react";
import { Button, ErrorLine, ModalDialog } from "../../core/widgets";
import { formatTimestampToken } from "../../core/timestamp";
import { cancelEvent, fetchEvents, type ServerEvent } from "./eventsApi";
import "./events.css";

export function UpcomingEventsDialog(props: { open: boolean; onClose: () => void; serverUrl: string }) {
  const [events, setEvents] = useState<ServerEvent[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [asking, setAsking] = useState<string | null>(null);
  const [busy, setBusy] = useState<string | null>(null);

  const load = useCallback(async () => {
    const list = await fetchEvents(props.serverUrl);
    setEvents(list.events);
    if (list.error) setError(list.error);
  }, [props.serverUrl]);

  useEffect(() => {
    if (!props.open) return;
    setEvents(null);
    setError(null);
    setAsking(null);
    void load();
  }, [props.open, load]);

  async function cancel(id: string) {
    setBusy(id);
    setError(null);
    const failure = await cancelEvent(props.serverUrl, id);
    setBusy(null);
    setAsking(null);
    if (failure) setError(failure);
    await load();
  }

  return (
    <ModalDialog open={props.open} onClose={props.onClose} title="Upcoming events" width={460}>
      <ErrorLine text={error} />
      {events === null ? (
        <div className="muted-text">Loading…</div>
      ) : events.length === 0 ? (
        <div className="muted-text">No events coming up.</div>
      ) : (
        events.map((event) => (
          <div key={event.id} data-testid="event-row" className="list-row">
            <div className="event-row-text">
              <span className="event-title">{event.title}</span>
              <span className="muted-text">{formatTimestampToken(Math.floor(event.startsAt / 1000), "F") ?? ""}</span>
              <span className="muted-text">{`# ${event.channelName}`}</span>
            </div>
            {event.canCancel &&
              (asking === event.id ? (
                <>
                  <Button onClick={() => setAsking(null)} disabled={busy === event.id}>
                    Keep
                  </Button>
                  <Button tone="danger" onClick={() => void cancel(event.id)} disabled={busy === event.id}>
                    Yes, cancel
                  </Button>
                </>
              ) : (
                <Button onClick={() => setAsking(event.id)}>Cancel event</Button>
              ))}
          </div>
        ))
      )}
      <div className="button-row">
        <Button onClick={props.onClose}>Close</Button>
      </div>
    </ModalDialog>
  );
}
