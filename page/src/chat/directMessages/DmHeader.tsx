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

export const MISMATCH_WARNING =
  "This contact's key differs between servers you share — verify their safety number before trusting this conversation.";
export const NO_KEY_TOOLTIP = "Hasn't set up encryption yet";

const failureText = (error: unknown, fallback: string) => (error instanceof Error && error.message ? error.message : fallback);

const headerStyle = {
  height: 48,
  flexShrink: 0,
  display: "flex",
  alignItems: "center",
  gap: 10,
  padding: "0 16px",
  borderBottom: "1px solid var(--borderColor, #2e2e2e)",
} as const;

export function DmHeader() {
  const { identity, servers } = useIdentity();
  const friendKey = useAppStore((s) => s.activeDmFriendPublicKey);
  const friend = useAppStore((s) => s.friends.find((f) => f.publicKey === friendKey));
  const status = useAppStore((s) => (friendKey ? s.presences[friendKey] : undefined)) ?? "offline";
  const [safetyOpen, setSafetyOpen] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  if (!friend) {
    return (
      <header data-testid="dm-header" style={{ ...headerStyle, fontWeight: 700 }}>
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
      <header data-testid="dm-header" style={headerStyle}>
        <FriendAvatar src={friend.pfp} publicKey={friend.publicKey} size={28} />
        <span style={{ fontWeight: 700 }}>{friend.username}</span>
        <PresenceDot status={status} publicKey={friend.publicKey} />
        <span data-testid="dm-header-status" style={{ fontSize: 12, opacity: 0.7 }}>
          {status}
        </span>
        {friend.crossServerKeyMismatch && (
          <span title={MISMATCH_WARNING} aria-label={MISMATCH_WARNING} style={{ color: "var(--yellow10, #f5d90a)", display: "inline-flex" }}>
            <AlertTriangle size={16} />
          </span>
        )}
        <span style={{ flex: 1 }} />
        {friend.encryptionPublicKey ? (
          <button
            type="button"
            title={friend.safetyNumberVerified ? "Safety number verified" : "Verify safety number"}
            aria-label={friend.safetyNumberVerified ? "Safety number verified" : "Verify safety number"}
            onClick={() => setSafetyOpen(true)}
            style={{ background: "none", border: "none", color: friend.safetyNumberVerified ? "var(--green10, #3fb950)" : "inherit", cursor: "pointer" }}
          >
            {friend.safetyNumberVerified ? <ShieldCheck size={18} /> : <Shield size={18} />}
          </button>
        ) : (
          <span title={NO_KEY_TOOLTIP} aria-label={NO_KEY_TOOLTIP} style={{ display: "inline-flex", opacity: 0.7 }}>
            <Clock size={16} />
          </span>
        )}
        <RoleGatedMenu
          options={options}
          trigger={({ toggle }) => (
            <button type="button" aria-label="Conversation menu" onClick={toggle} style={{ background: "none", border: "none", color: "inherit", cursor: "pointer" }}>
              <MoreVertical size={18} />
            </button>
          )}
        />
      </header>
      {failure && (
        <div role="alert" style={{ margin: "8px 16px 0", padding: "8px 12px", borderRadius: 6, background: "rgba(237, 66, 69, 0.15)", border: "1px solid #ed4245", color: "#ed4245", display: "flex", gap: 8, alignItems: "center" }}>
          <span style={{ flex: 1 }}>{failure}</span>
          <button type="button" onClick={() => setFailure(null)} style={{ background: "none", border: "none", color: "inherit", cursor: "pointer", textDecoration: "underline" }}>
            Dismiss
          </button>
        </div>
      )}
      <SafetyNumberDialog open={safetyOpen} onClose={() => setSafetyOpen(false)} ownBoxPublicKey={identity.encryptionPublicKey} friend={friend} />
    </>
  );
}
