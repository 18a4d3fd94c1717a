// Renaming and deleting a channel. The list itself changes through the real-time messages.
import { useState } from "react";
import type { Channel } from "../../core/store/appStore";
import { Button, ErrorLine, ModalDialog } from "../../core/widgets";
import { DialogField } from "../servers/dialogParts";
import { deleteChannel, renameChannel, sameNamedChannel } from "./channelRequests";
import "./channels.css";

export function RenameChannelDialog(props: { serverUrl: string | null; channel: Channel; channels: readonly Channel[]; onClose: () => void }) {
  const [name, setName] = useState(props.channel.name);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const id = String(props.channel.id);
  const twin = sameNamedChannel(props.channels, id, name);

  const save = async () => {
    setBusy(true);
    setError(null);
    const failure = await renameChannel(props.serverUrl, id, name.trim());
    setBusy(false);
    if (failure) setError(failure);
    else props.onClose();
  };

  return (
    <ModalDialog open onClose={props.onClose} title="Rename Channel">
      <label className="channel-dialog-field">
        Channel name
        <DialogField
          aria-label="Channel name"
          value={name}
          autoFocus
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter" && name.trim() && !busy) void save();
          }}
        />
      </label>
      {twin && (
        <div className="channel-dialog-warning">
          {`Another channel is already called “${name.trim()}”. That’s allowed — they’ll just look alike in the sidebar.`}
        </div>
      )}
      <ErrorLine text={error} />
      <div className="button-row button-row-wrap">
        <ModalDialog.Cancel onPress={props.onClose} />
        <Button size="large" bold tone="accent" disabled={!name.trim() || busy} onClick={() => void save()}>
          {busy ? "Saving…" : "Rename"}
        </Button>
      </div>
    </ModalDialog>
  );
}

export function DeleteChannelDialog(props: { serverUrl: string | null; channel: Channel; onClose: () => void }) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const remove = async () => {
    setBusy(true);
    setError(null);
    const failure = await deleteChannel(props.serverUrl, String(props.channel.id));
    setBusy(false);
    if (failure) setError(failure);
    else props.onClose();
  };
  return (
    <ModalDialog
      open
      onClose={props.onClose}
      title={`Delete #${props.channel.name}?`}
      description="The channel disappears for everyone, but nothing is destroyed — its messages are kept and an admin can restore it from Server Settings → Channels."
    >
      <ErrorLine text={error} />
      <div className="button-row button-row-wrap">
        <ModalDialog.Cancel onPress={props.onClose} />
        <Button size="large" bold tone="danger" disabled={busy} onClick={() => void remove()}>
          {busy ? "Deleting…" : "Delete Channel"}
        </Button>
      </div>
    </ModalDialog>
  );
}
