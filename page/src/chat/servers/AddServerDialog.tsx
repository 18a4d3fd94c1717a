// Joins a new server: details, then the owner token when the server has no owner yet, or the
// note that the request waits for approval.
import { useState } from "react";
import { Button, ErrorLine, ModalDialog } from "../../core/widgets";
import { useIdentity, type ServerEntry } from "../../identity";
import { DialogField } from "./dialogParts";
import { addServerOutcome, postJoin } from "./joinServer";
import { DUPLICATE_SERVER_ADDRESS, INVALID_SERVER_ADDRESS, normalizeServerAddress, serverAddressKey } from "./serverAddress";

type Step = { kind: "details" } | { kind: "token"; entry: ServerEntry } | { kind: "sent"; name: string };

export const ADDRESS_PLACEHOLDER = "chat.example.org or 192.168.1.10:4000";

export function AddServerDialog(props: { open: boolean; onClose: () => void; onAdded?: (entry: ServerEntry) => void }) {
  const { identity, servers, addServer } = useIdentity();
  const [step, setStep] = useState<Step>({ kind: "details" });
  const [name, setName] = useState("");
  const [address, setAddress] = useState("");
  const [token, setToken] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const close = () => {
    setStep({ kind: "details" });
    setName("");
    setAddress("");
    setToken("");
    setBusy(false);
    setError(null);
    props.onClose();
  };

  const added = (entry: ServerEntry) => {
    addServer(entry);
    props.onAdded?.(entry);
  };

  const join = async () => {
    const url = normalizeServerAddress(address);
    if (!url) {
      setError(INVALID_SERVER_ADDRESS);
      return;
    }
    if (servers.some((s) => serverAddressKey(s.url) === serverAddressKey(url))) {
      setError(DUPLICATE_SERVER_ADDRESS);
      return;
    }
    setBusy(true);
    setError(null);
    const answer = await postJoin(url, identity).catch(() => null);
    setBusy(false);
    const outcome = addServerOutcome(answer, false);
    const entry: ServerEntry = { id: crypto.randomUUID(), name: name.trim(), url };
    if ("error" in outcome) setError(outcome.error);
    else if (outcome.step === "token") setStep({ kind: "token", entry });
    else if (outcome.step === "sent") {
      added({ ...entry, pending: true });
      setStep({ kind: "sent", name: entry.name });
    } else {
      added(entry);
      close();
    }
  };

  const claim = async (entry: ServerEntry) => {
    setBusy(true);
    setError(null);
    const answer = await postJoin(entry.url, identity, token.trim()).catch(() => null);
    setBusy(false);
    const outcome = addServerOutcome(answer, true);
    if ("error" in outcome) {
      setError(outcome.error);
      return;
    }
    added(entry);
    close();
  };

  if (step.kind === "sent") {
    return (
      <ModalDialog
        open={props.open}
        onClose={close}
        title="Request Sent"
        description={`You've been added to the waiting list for ${step.name}. An owner must approve your request.`}
      >
        <div className="button-row button-row-wrap">
          <Button size="large" bold tone="accent" onClick={close}>Got it</Button>
        </div>
      </ModalDialog>
    );
  }

  if (step.kind === "token") {
    return (
      <ModalDialog
        open={props.open}
        onClose={close}
        title="Owner Token Required"
        description="This server has no registered owner. Enter the token printed in the server terminal to claim ownership."
      >
        <DialogField
          placeholder="Owner token..."
          value={token}
          onChange={(event) => setToken(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter" && token.trim() && !busy) void claim(step.entry);
          }}
          autoFocus
        />
        <ErrorLine text={error} />
        <div className="button-row button-row-wrap">
          <Button size="large" bold tone="accent" disabled={!token.trim() || busy} onClick={() => void claim(step.entry)}>
            Claim Ownership
          </Button>
        </div>
      </ModalDialog>
    );
  }

  return (
    <ModalDialog open={props.open} onClose={close} title="Add a Server" description="Enter a name and the server address to connect.">
      <DialogField placeholder="Server name..." value={name} onChange={(event) => setName(event.target.value)} autoFocus />
      <DialogField
        placeholder={ADDRESS_PLACEHOLDER}
        value={address}
        onChange={(event) => setAddress(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && name.trim() && address.trim() && !busy) void join();
        }}
      />
      <ErrorLine text={error} />
      <div className="button-row button-row-wrap">
        <Button size="large" bold tone="accent" disabled={!name.trim() || !address.trim() || busy} onClick={() => void join()}>
          Add Server
        </Button>
      </div>
    </ModalDialog>
  );
}
