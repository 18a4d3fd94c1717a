// The direct-message list: incoming friend requests of every server, then one row per friend.
import { AlertTriangle, Clock } from "lucide-react";
import { useAppStore, type Friend, type FriendRequest } from "../../core/store/appStore";
import { friendActions } from "../friends/friendActions";
import { FriendAvatar } from "./FriendAvatar";
import { NO_KEY_TOOLTIP } from "./DmHeader";
import "../../core/widgets/looks.css";
import "./directMessages.css";

export const MISMATCH_TOOLTIP = "Key differs between shared servers — verify safety number";
export const unreadBadgeText = (count: number) => (count > 99 ? "99+" : String(count));

const NO_REQUESTS: FriendRequest[] = [];

function RequestRow({ request }: { request: FriendRequest }) {
  const quiet = (work: Promise<void>) => void work.catch(() => {});
  return (
    <div data-testid="friend-request" className="dm-request">
      <FriendAvatar src={request.requesterPfp} publicKey={request.requesterId} />
      <span className="dm-name ellipsis">{request.requesterUsername}</span>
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
      className={active ? "list-button dm-friend dm-friend-active" : "list-button dm-friend"}
    >
      <FriendAvatar src={friend.pfp} publicKey={friend.publicKey} />
      <span className="dm-name ellipsis">{friend.username}</span>
      {!friend.encryptionPublicKey && (
        <span title={NO_KEY_TOOLTIP} aria-label={NO_KEY_TOOLTIP} className="dm-mark dm-mark-quiet">
          <Clock size={14} />
        </span>
      )}
      {friend.crossServerKeyMismatch && (
        <span title={MISMATCH_TOOLTIP} aria-label={MISMATCH_TOOLTIP} className="dm-mark dm-mark-warning">
          <AlertTriangle size={14} />
        </span>
      )}
      {unread > 0 && (
        <span data-testid="dm-unread" className="dm-unread">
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
    <nav data-testid="dm-list-pane" className="dm-list-pane">
      <div className="dm-heading">DIRECT MESSAGES</div>
      {requests.length > 0 && (
        <section>
          <div className="dm-heading">INCOMING FRIEND REQUESTS</div>
          {requests.map((request) => (
            <RequestRow key={`${request.serverUrl}\n${request.id}`} request={request} />
          ))}
        </section>
      )}
      {friends.length === 0 ? (
        <div className="dm-none">No direct messages yet</div>
      ) : (
        <div className="dm-friends">
          {friends.map((friend) => (
            <FriendRow key={friend.publicKey} friend={friend} unread={unread[friend.publicKey] ?? 0} active={active === friend.publicKey} />
          ))}
        </div>
      )}
    </nav>
  );
}
