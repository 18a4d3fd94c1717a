// What the administration work adds to the profile card: the member's custom role chips (with
// adding and removing for those who manage roles) and "Kick" and "Ban" for those who may.
// Nobody sees them on themselves or on the owner.
import { provideProfileCardAction, provideProfileCardRoles, type CardActionProps, type CardRolesProps } from "../chat/settings";
import { useContext } from "react";
import { IdentityContext } from "../identity";
import { useModerationControls } from "./moderation/UserModerationMenu";
import { MemberRoleChips } from "./roles/MemberRoleChips";
import "./admin.css";

function CardRoles({ serverUrl, publicKey, user }: CardRolesProps) {
  return <MemberRoleChips serverUrl={serverUrl} publicKey={publicKey} customRoles={user.customRoles} />;
}

function CardModeration({ serverUrl, publicKey, user }: CardActionProps) {
  const viewer = useContext(IdentityContext)?.identity.publicKey ?? null;
  const controls = useModerationControls({ serverUrl, targetPublicKey: publicKey, viewerPublicKey: viewer, member: user });
  if (!controls.canKick && !controls.canBan) return null;
  return (
    <div data-testid="card-moderation" className="card-moderation">
      {controls.canKick && (
        <button type="button" className="card-moderation-button" onClick={() => controls.open("kick")}>
          Kick
        </button>
      )}
      {controls.canBan && (
        <button type="button" className="card-moderation-button" onClick={() => controls.open("ban")}>
          Ban
        </button>
      )}
      {controls.dialogs}
    </div>
  );
}

let registered = false;
export function registerProfileCardControls(): void {
  if (registered) return;
  registered = true;
  provideProfileCardRoles(CardRoles);
  provideProfileCardAction(CardModeration);
}
