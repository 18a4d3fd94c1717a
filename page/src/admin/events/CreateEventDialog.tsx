// Creating a server event: the channel it is posted in, its title and description, and its
// start in the creator's own time zone.
import { useEffect, useState } from "react";
import { Button, ErrorLine, ModalDialog, TextField } from "../../core/widgets";
import type { Channel } from "../../core/store/appStore";
import { canPostIn } from "../../core/channelRules";
import { adminRead } from "../adminRequest";
import { createEvent, parseEventStart, tomorrowText } from "./eventsApi";
import { SelectField } from "./SelectField";
import "./events.css";

export interface CreateEventDialogProps {
  open: boolean;
  onClose: () => void;
  serverUrl: string;
  channels: readonly Channel[];
  currentChannelId: string | null;
  now?: () => number;
}


export function CreateEventDialog(props: CreateEventDialogProps) {
  const now = props.now ?? Date.now;
  const postable = props.channels.filter(canPostIn);
  const [eventsChannelId, setEventsChannelId] = useState<string | null>(null);
  const [channelId, setChannelId] = useState("");
  const [title, setTitle] = useState("");
  const [description, setDescription] = useState("");
  const [date, setDate] = useState("");
  const [time, setTime] = useState("20:00");
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);

  useEffect(() => {
    if (!props.open) return;
    setError(null);
    setEventsChannelId(null);
    const current = postable.find((c) => String(c.id) === props.currentChannelId);
    setChannelId(String((current ?? postable[0])?.id ?? ""));
    setTitle("");
    setDescription("");
    setDate(tomorrowText(now()));
    setTime("20:00");
    let live = true;
    void adminRead(props.serverUrl, "/server-settings").then((outcome) => {
      if (!live || !outcome.ok) return;
      const id = (outcome.body as { eventsChannelId?: unknown } | null)?.eventsChannelId;
      setEventsChannelId(id === null || id === undefined || id === "" ? null : String(id));
    });
    return () => {
      live = false;
    };
    // Reset only when the dialog opens; the channel list may change under an open dialog.
  }, [props.open, props.serverUrl]);

  async function create() {
    if (creating) return;
    if (!title.trim()) return setError("Give the event a title.");
    const target = eventsChannelId ?? channelId;
    if (!target) return setError("There is no channel you can post in.");
    const start = parseEventStart(date, time, now());
    if (!start.ok) return setError(start.error);
    setCreating(true);
    setError(null);
    const failure = await createEvent(props.serverUrl, { channelId: target, title, description, startsAt: start.startsAt });
    setCreating(false);
    if (failure === null) props.onClose();
    else setError(failure);
  }

  const eventsChannelName = props.channels.find((c) => String(c.id) === eventsChannelId)?.name ?? "events";
  return (
    <ModalDialog
      open={props.open}
      onClose={props.onClose}
      title="Create event"
      width={460}
      description="Everyone in the channel is told when it is made, then reminded 3 days, 2 days, 1 day 12 hours, 4 hours, 1 hour, 30 minutes and 10 minutes before, and when it starts."
    >
      <div className="event-field">
        Channel
        {eventsChannelId !== null ? (
          <span className="muted-text">{`# ${eventsChannelName} (set in Server Settings)`}</span>
        ) : (
          <SelectField label="Channel" value={channelId} onChange={setChannelId} options={postable.map((c) => ({ value: String(c.id), label: `# ${c.name}` }))} />
        )}
      </div>
      <label className="event-field">
        Title
        <TextField compact autoFocus value={title} maxLength={100} placeholder="Raid night" onChange={(e) => setTitle(e.target.value)} />
      </label>
      <label className="event-field">
        Description (optional)
        <textarea value={description} maxLength={600} rows={3} placeholder="Bring snacks" onChange={(e) => setDescription(e.target.value)} className="text-field text-field-compact" />
      </label>
      <div className="event-when">
        <label className="event-field event-when-part">
          Date (YYYY-MM-DD)
          <TextField compact value={date} placeholder="2026-12-01" onChange={(e) => setDate(e.target.value)} />
        </label>
        <label className="event-field event-when-part">
          Time (24h)
          <TextField compact value={time} placeholder="20:00" onChange={(e) => setTime(e.target.value)} />
        </label>
      </div>
      <div className="muted-text">In your own time zone; everyone else sees it in theirs.</div>
      <ErrorLine text={error} />
      <div className="button-row">
        <Button onClick={props.onClose}>Cancel</Button>
        <Button tone="primary" onClick={() => void create()}>
          {creating ? "Creating…" : "Create event"}
        </Button>
      </div>
    </ModalDialog>
  );
}
