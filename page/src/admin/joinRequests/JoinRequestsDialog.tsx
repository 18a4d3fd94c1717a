// The people waiting to join a server, approved or denied one at a time.
import { layerProps } from "../../core/widgets/layers";
import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { useAppStore } from "../../core/store/appStore";
import { ActionButton, DANGER, mutedTextStyle, SUCCESS } from "../../core/widgets/formParts";
import { decideRequest, fetchPending, type PendingMember } from "../../core/api/joinRequests";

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
  return createPortal(
    <div {...layerProps} style={{ position: "fixed", inset: 0, zIndex: 105002, display: "flex", alignItems: "flex-end", justifyContent: "center" }}>
      <div onClick={props.onClose} style={{ position: "absolute", inset: 0, background: "rgba(0,0,0,0.55)" }} />
      <div
        role="dialog"
        aria-label="Join Requests"
        style={{
          position: "relative",
          width: 520,
          maxWidth: "100vw",
          height: "60vh",
          background: "var(--background, #1a1a1a)",
          border: "1px solid var(--borderColor, #333)",
          borderRadius: "12px 12px 0 0",
          padding: 20,
          display: "flex",
          flexDirection: "column",
          gap: 10,
          boxSizing: "border-box",
        }}
      >
        <div style={{ display: "flex", justifyContent: "space-between", alignItems: "center" }}>
          <div>
            <div style={{ fontWeight: 700, fontSize: 17 }}>Join Requests</div>
            <div style={mutedTextStyle}>{props.serverName}</div>
          </div>
          <ActionButton label="Close" onPress={props.onClose}>
            <X size={14} aria-hidden="true" />
          </ActionButton>
        </div>
        <div style={{ flex: 1, overflowY: "auto" }}>
          {list === null ? (
            <div role="status" aria-label="Loading" style={mutedTextStyle}>
              Loading…
            </div>
          ) : list.length === 0 ? (
            <div style={{ textAlign: "center", padding: 24 }}>
              <div style={{ fontWeight: 600 }}>No pending requests</div>
              <div style={mutedTextStyle}>New join requests will appear here.</div>
            </div>
          ) : (
            list.map((person) => (
              <div key={person.publicKey} data-testid="join-request" style={{ display: "flex", alignItems: "center", gap: 10, padding: "8px 0" }}>
                {person.pfp ? (
                  <img src={person.pfp} alt="" width={36} height={36} style={{ borderRadius: "50%" }} />
                ) : (
                  <span style={{ width: 36, height: 36, borderRadius: "50%", background: "#444", display: "flex", alignItems: "center", justifyContent: "center", fontWeight: 700 }}>
                    {(person.username || "?").charAt(0).toUpperCase()}
                  </span>
                )}
                <div style={{ flex: 1, display: "flex", flexDirection: "column" }}>
                  <span>{person.username}</span>
                  <span style={mutedTextStyle}>{requestDate(person.joinedAt)}</span>
                </div>
                <ActionButton style={{ background: SUCCESS, color: "#fff", border: "none" }} disabled={busy.has(person.publicKey)} onPress={() => void decide(person, "approve")}>
                  Approve
                </ActionButton>
                <ActionButton style={{ background: DANGER, color: "#fff", border: "none" }} disabled={busy.has(person.publicKey)} onPress={() => void decide(person, "deny")}>
                  Deny
                </ActionButton>
              </div>
            ))
          )}
        </div>
      </div>
    </div>,
    document.body,
  );
}
