// The people waiting to join a server, approved or denied one at a time.
import { useEffect, useState } from "react";
import { X } from "lucide-react";
import { useAppStore } from "../../core/store/appStore";
import { Button } from "../../core/widgets";
import { DialogLayer, panelProps } from "../../core/widgets/DialogLayer";
import { decideRequest, fetchPending, type PendingMember } from "../../core/api/joinRequests";
import "./joinRequests.css";

const requestDate = (seconds: number) =>
  new Date(seconds * 1000).toLocaleDateString(undefined, { month: "short", day: "numeric", year: "numeric" });

export function JoinRequestsDialog(props: { open: boolean; onClose: () => void; serverUrl: string; serverName: string }) {
  const { open, serverUrl } = props;
  const [list, setList] = useState<PendingMember[] | null>(null);
  const [busy, setBusy] = useState<ReadonlySet<string>>(new Set());

  useEffect(() => {
    if (!open) return;
    let live = true;
    setList(null);
    void fetchPending(serverUrl).then((pending) => {
      if (!live) return;
      if (pending === null) return setList([]);
      setList(pending);
      useAppStore.getState().setJoinRequestCount(serverUrl, pending.length);
    });
    return () => {
      live = false;
    };
  }, [open, serverUrl]);

  async function decide(person: PendingMember, decision: "approve" | "deny") {
    setBusy((s) => new Set(s).add(person.publicKey));
    const answered = await decideRequest(serverUrl, person.publicKey, decision);
    setBusy((s) => {
      const next = new Set(s);
      next.delete(person.publicKey);
      return next;
    });
    if (!answered) return;
    setList((old) => {
      const next = (old ?? []).filter((p) => p.publicKey !== person.publicKey);
      useAppStore.getState().setJoinRequestCount(serverUrl, next.length);
      return next;
    });
  }

  if (!open) return null;
  return (
    <DialogLayer onDismiss={props.onClose} zIndex={105002} className="join-layer" backdropClassName="join-backdrop" backdropTestId="join-requests-backdrop">
      <div {...panelProps} role="dialog" aria-modal="true" aria-label="Join Requests" className="join-panel">
        <div className="join-header">
          <div>
            <div className="join-title">Join Requests</div>
            <div className="muted-text">{props.serverName}</div>
          </div>
          <Button aria-label="Close" onClick={props.onClose}>
            <X size={14} aria-hidden="true" />
          </Button>
        </div>
        <div className="join-list">
          {list === null ? (
            <div role="status" aria-label="Loading" className="muted-text">
              Loading…
            </div>
          ) : list.length === 0 ? (
            <div className="join-empty">
              <div className="join-empty-title">No pending requests</div>
              <div className="muted-text">New join requests will appear here.</div>
            </div>
          ) : (
            list.map((person) => (
              <div key={person.publicKey} data-testid="join-request" className="join-row">
                {person.pfp ? (
                  <img src={person.pfp} alt="" width={36} height={36} className="join-avatar" />
                ) : (
                  <span className="join-avatar join-initial">
                    {(person.username || "?").charAt(0).toUpperCase()}
                  </span>
                )}
                <div className="join-who">
                  <span>{person.username}</span>
                  <span className="muted-text">{requestDate(person.joinedAt)}</span>
                </div>
                <Button tone="success" disabled={busy.has(person.publicKey)} onClick={() => void decide(person, "approve")}>
                  Approve
                </Button>
                <Button tone="danger" disabled={busy.has(person.publicKey)} onClick={() => void decide(person, "deny")}>
                  Deny
                </Button>
              </div>
            ))
          )}
        </div>
      </div>
    </DialogLayer>
  );
}
