// A user's status as a dot, or as a small phone shape while they are on mobile.
import { useAppStore } from "../../core/store/appStore";
import { statusColour } from "./statuses";
import "./presence.css";

const PHONE_STATUSES = ["online", "away", "do_not_disturb"];

export function PresenceDot({ status, publicKey }: { status: string | null | undefined; publicKey?: string }) {
  const mobile = useAppStore((s) => (publicKey ? s.mobilePresence[publicKey] === true : false));
  const colour = statusColour(status);
  if (mobile && PHONE_STATUSES.includes(status ?? "")) {
    return (
      <span
        data-testid="presence-dot"
        data-status={status ?? ""}
        role="img"
        aria-label="On mobile"
        title="On mobile"
        className="presence-dot-phone"
        style={{ background: colour }}
      >
        <span className="presence-dot-phone-screen" />
      </span>
    );
  }
  return (
    <span
      data-testid="presence-dot"
      data-status={status ?? ""}
      className="presence-dot"
      style={{ background: colour }}
    />
  );
}
