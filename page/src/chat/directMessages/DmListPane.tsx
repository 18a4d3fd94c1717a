// The direct-message list: incoming friend requests of every server, then one row per friend.
import { AlertTriangle, Clock } from "lucide-react";
import { useAppStore, type Friend, type FriendRequest } from "../../core/store/appStore";
import { friendActions } from "../friends/friendActions";
import { FriendAvatar } from "./FriendAvatar";
import { NO_KEY_TOOLTIP } from "./DmHeader";

export const MISMATCH_TOOLTIP = "Key differs between shared servers — verify safety number";
export const unreadBadgeText = (count: number) => (count > 99 ? "99+" : String(count));

const heading = { fontSize: 12, fontWeight: 700, letterSpacing: "0.04em", opacity: 0.7, padding: "12px 12px 6px" } as const;
const NO_REQUESTS: FriendRequest[] = [];

function RequestRow({ request }: { request: FriendRequest }) {
  const quiet = (work: Promise<void>) => void work.catch(() => {});
  return (
    <div data-testid="friend-request" style={{ display: "flex", alignItems: "center", gap: 8, padding: "6px 12px" }}>
      <FriendAvatar src={request.requesterPfp} publicKey={request.requesterId} />
      <span style={{ flex: 1, minWidth: 0, overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>{request.requesterUsername}</span>
      <button type="button" onClick={() => quiet(friendActions.accept(request.serverUrl, request.id, request.requesterId))}>
        Accept
      </button>
      <button type="button" onClick={() => quiet(friendActions.reject(request.serverUrl, request.id))}>
        Reject
      </button>
    </div>
  );
}

function FriendRow({ friend, unread, active }: { friend: Friend; unread: number; active: boolean }) {
  return (
    <button
      type="button"
      data-testid="dm-friend-row"
      data-friend={friend.publicKey}
      onClick={() => useAppStore.getState().setActiveDmFriendPublicKey(friend.publicKey)}
      style={{
        display: "flex",
        alignItems: "center",
        gap: 8,
        width: "100%",
        padding: "6px 12px",
        border: "none",
        borderRadius: 6,
        background: active ? "var(--backgroundHover, rgba(255,255,255,0.08))" : "transparent",
        color: "inherit",
        cursor: "pointer",
        textAlign: "left",
      }}
    >
      <FriendAvatar src={friend.pfp} publicKey={friend.publicKey} />
      <span style={{ flex: 1, minWidth: 0, overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>{friend.username}</span>
      {!friend.encryptionPublicKey && (
        <span title={NO_KEY_TOOLTIP} aria-label={NO_KEY_TOOLTIP} style={{ display: "inline-flex", opacity: 0.7 }}>
          <Clock size={14} />
        </span>
      )}
      {friend.crossServerKeyMismatch && (
        <span title={MISMATCH_TOOLTIP} aria-label={MISMATCH_TOOLTIP} style={{ display: "inline-flex", color: "var(--yellow10, #f5d90a)" }}>
          <AlertTriangle size={14} />
        </span>
      )}
      {unread > 0 && (
        <span data-testid="dm-unread" style={{ minWidth: 18, padding: "0 5px", borderRadius: 9, background: "#ed4245", color: "#fff", fontSize: 11, fontWeight: 700, textAlign: "center", lineHeight: "18px" }}>
          {unreadBadgeText(unread)}
        </span>
      )}
    </button>
  );
}

export function DmListPane() {
  const friends = useAppStore((s) => s.friends);
  const unread = useAppStore((s) => s.dmUnread);
  const active = useAppStore((s) => s.activeDmFriendPublicKey);
  const incoming = useAppStore((s) => s.incomingFriendRequests);
  const requests = Object.values(incoming).flatMap((list) => list ?? NO_REQUESTS);
  return (
    <nav data-testid="dm-list-pane" style={{ flex: "none", width: 250, display: "flex", flexDirection: "column", overflowY: "auto", background: "var(--color2, #141414)" }}>
      <div style={heading}>DIRECT MESSAGES</div>
      {requests.length > 0 && (
        <section>
          <div style={heading}>INCOMING FRIEND REQUESTS</div>
          {requests.map((request) => (
            <RequestRow key={`${request.serverUrl}\n${request.id}`} request={request} />
          ))}
        </section>
      )}
      {friends.length === 0 ? (
        <div style={{ padding: "12px", fontSize: 13, opacity: 0.7 }}>No direct messages yet</div>
      ) : (
        <div style={{ display: "flex", flexDirection: "column", gap: 2, padding: "0 4px" }}>
          {friends.map((friend) => (
            <FriendRow key={friend.publicKey} friend={friend} unread={unread[friend.publicKey] ?? 0} active={active === friend.publicKey} />
          ))}
        </div>
      )}
    </nav>
  );
}
