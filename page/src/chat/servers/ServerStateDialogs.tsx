// The dialogs of a server the user was removed from, and of one whose join waits for approval.
import { useState } from "react";
import { Button, ErrorLine, ModalDialog } from "../../core/widgets";
import { useIdentity, type ServerEntry } from "../../identity";
import { approvalCheckOutcome, postJoin, rejoinOutcome } from "./joinServer";

export function KickedDialog(props: { entry: ServerEntry; onClose: () => void; onOpenServer: (entry: ServerEntry) => void }) {
  const { identity, updateServer, deleteServer } = useIdentity();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const { entry } = props;

  const rejoin = async () => {
    setBusy(true);
    setError(null);
    const answer = await postJoin(entry.url, identity).catch(() => null);
    setBusy(false);
    const outcome = rejoinOutcome(answer);
    if ("error" in outcome) {
      setError(outcome.error);
      return;
    }
    if (outcome.result === "active") {
      updateServer(entry.id, { kicked: false, pending: false });
      props.onClose();
      props.onOpenServer({ ...entry, kicked: false, pending: false });
    } else {
      updateServer(entry.id, { kicked: false, pending: true });
      props.onClose();
    }
  };

  return (
    <ModalDialog
      open
      onClose={props.onClose}
      title="Removed from server"
      description={`You were removed from ${entry.name}. You can ask to join again — an admin will need to approve the request.`}
    >
      <ErrorLine text={error} />
      <div className="button-row button-row-wrap">
        <Button
          size="large"
          bold
          tone="danger"
          onClick={() => {
            deleteServer(entry.url);
            props.onClose();
          }}
        >
          Remove server
        </Button>
        <ModalDialog.Cancel label="Dismiss" onPress={props.onClose} />
        <Button size="large" bold tone="accent" disabled={busy} onClick={() => void rejoin()}>
          {busy ? "Sending…" : "Request to rejoin"}
        </Button>
      </div>
    </ModalDialog>
  );
}

export function PendingDialog(props: { entry: ServerEntry; onClose: () => void; onOpenServer: (entry: ServerEntry) => void }) {
  const { identity, updateServer } = useIdentity();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const { entry } = props;

  const check = async () => {
    setBusy(true);
    setError(null);
    const answer = await postJoin(entry.url, identity).catch(() => null);
    setBusy(false);
    const outcome = approvalCheckOutcome(answer);
    if ("error" in outcome) {
      setError(outcome.error);
      return;
    }
    updateServer(entry.id, { pending: false });
    props.onClose();
    props.onOpenServer({ ...entry, pending: false });
  };

  return (
    <ModalDialog
      open
      onClose={props.onClose}
      title="Request Pending"
      description={`Your join request for ${entry.name} is awaiting approval from an admin.`}
    >
      <ErrorLine text={error} />
      <div className="button-row button-row-wrap">
        <ModalDialog.Cancel label="Dismiss" onPress={props.onClose} />
        <Button size="large" bold tone="accent" disabled={busy} onClick={() => void check()}>
          {busy ? "Checking…" : "Check if approved"}
        </Button>
      </div>
    </ModalDialog>
  );
}

export function LeaveUnreachableDialog(props: { entry: ServerEntry; onAnswer: (remove: boolean) => void }) {
  return (
    <ModalDialog
      open
      onClose={() => props.onAnswer(false)}
      title="Server unreachable"
      description={`${props.entry.name} could not be reached, so it was not told that you left. Remove it from your list anyway?`}
    >
      <div className="button-row button-row-wrap">
        <ModalDialog.Cancel label="Keep it" onPress={() => props.onAnswer(false)} />
        <Button size="large" bold tone="danger" onClick={() => props.onAnswer(true)}>
          Remove from list
        </Button>
      </div>
    </ModalDialog>
  );
}
