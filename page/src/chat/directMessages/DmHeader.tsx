// The open conversation's header: who it is with, their status and key state, and the menu to
// remove or block them.
import { useState } from "react";
import { AlertTriangle, Clock, MoreVertical, Shield, ShieldCheck } from "lucide-react";
import { useAppStore } from "../../core/store/appStore";
import { RoleGatedMenu } from "../../core/widgets";
import { SafetyNumberDialog, useIdentity } from "../../identity";
import { friendActions } from "../friends/friendActions";
import { PresenceDot } from "../presence/PresenceDot";
import { FriendAvatar } from "./FriendAvatar";
import "./directMessages.css";

export const MISMATCH_WARNING =
  "This contact's key differs between servers you share — verify their safety number before trusting this conversation.";
export const NO_KEY_TOOLTIP = "Hasn't set up encryption yet";

const failureText = (error: unknown, fallback: string) => (error instanceof Error && error.message ? error.message : fallback);

export function DmHeader() {
  const { identity, servers } = useIdentity();
  const friendKey = useAppStore((s) => s.activeDmFriendPublicKey);
  const friend = useAppStore((s) => s.friends.find((f) => f.publicKey === friendKey));
  const status = useAppStore((s) => (friendKey ? s.presences[friendKey] : undefined)) ?? "offline";
  const [safetyOpen, setSafetyOpen] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  if (!friend) {
    return (
      <header data-testid="dm-header" className="dm-header dm-strong">
        Direct Messages
      </header>
    );
  }

  const run = (work: () => Promise<void>, fallback: string) => {
    setFailure(null);
    work().catch((error: unknown) => setFailure(failureText(error, fallback)));
  };
  const options = [
    { label: "Remove Friend", action: () => run(() => friendActions.removeFriendship(friend.relayServerUrl, friend.publicKey), "Failed to remove friend") },
    { label: "Block User", destructive: true, action: () => run(() => friendActions.block(servers, friend.publicKey), "Failed to block user") },
  ];

  return (
    <>
      <header data-testid="dm-header" className="dm-header">
        <FriendAvatar src={friend.pfp} publicKey={friend.publicKey} size={28} />
        <span className="dm-strong">{friend.username}</span>
        <PresenceDot status={status} publicKey={friend.publicKey} />
        <span data-testid="dm-header-status" className="dm-status">
          {status}
        </span>
        {friend.crossServerKeyMismatch && (
          <span title={MISMATCH_WARNING} aria-label={MISMATCH_WARNING} className="dm-mark dm-mark-warning">
            <AlertTriangle size={16} />
          </span>
        )}
        <span className="dm-fill" />
        {friend.encryptionPublicKey ? (
          <button
            type="button"
            title={friend.safetyNumberVerified ? "Safety number verified" : "Verify safety number"}
            aria-label={friend.safetyNumberVerified ? "Safety number verified" : "Verify safety number"}
            onClick={() => setSafetyOpen(true)}
            className={friend.safetyNumberVerified ? "dm-header-button dm-verified" : "dm-header-button"}
          >
            {friend.safetyNumberVerified ? <ShieldCheck size={18} /> : <Shield size={18} />}
          </button>
        ) : (
          <span title={NO_KEY_TOOLTIP} aria-label={NO_KEY_TOOLTIP} className="dm-mark dm-mark-quiet">
            <Clock size={16} />
          </span>
        )}
        <RoleGatedMenu
          options={options}
          trigger={({ toggle }) => (
            <button type="button" aria-label="Conversation menu" onClick={toggle} className="dm-header-button">
              <MoreVertical size={18} />
            </button>
          )}
        />
      </header>
      {failure && (
        <div role="alert" className="dm-failure">
          <span className="dm-fill">{failure}</span>
          <button type="button" onClick={() => setFailure(null)} className="dm-header-button dm-dismiss">
            Dismiss
          </button>
        </div>
      )}
      <SafetyNumberDialog open={safetyOpen} onClose={() => setSafetyOpen(false)} ownBoxPublicKey={identity.encryptionPublicKey} friend={friend} />
    </>
  );
}
