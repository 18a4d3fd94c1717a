// A user's status as a dot, or as a small phone shape while they are on mobile.
import { useAppStore } from "../../core/store/appStore";
import { statusColour } from "./statuses";

const PHONE_STATUSES = ["online", "away", "do_not_disturb"];

export function PresenceDot({ status, publicKey }: { status: string | null | undefined; publicKey?: string }) {
  const mobile = useAppStore((s) => (publicKey ? s.mobilePresence[publicKey] === true : false));
  const colour = statusColour(status);
  const ring = "0 0 0 2px var(--background, #0a0a0a)";
  if (mobile && PHONE_STATUSES.includes(status ?? "")) {
    return (
      <span
        data-testid="presence-dot"
        data-status={status ?? ""}
        role="img"
        aria-label="On mobile"
        title="On mobile"
        style={{ position: "relative", display: "inline-block", width: 14, height: 20, borderRadius: 4, background: colour, boxShadow: ring, flexShrink: 0 }}
      >
        <span style={{ position: "absolute", left: 4, top: 4, width: 6, height: 10, borderRadius: 1, background: "var(--background, #0a0a0a)" }} />
      </span>
    );
  }
  return (
    <span
      data-testid="presence-dot"
      data-status={status ?? ""}
      style={{ display: "inline-block", width: 12, height: 12, borderRadius: "50%", background: colour, boxShadow: ring, flexShrink: 0 }}
    />
  );
}
