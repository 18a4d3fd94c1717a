// Placeholder for the profile card of the settings and profile work, which replaces it: the
// name, user name and roles of the member, beside the anchor.
import { useEffect, useRef } from "react";
import type { Member } from "../../core/store/appStore";

export interface CardAnchor {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

const CARD_WIDTH = 280;

export function ProfileCard(props: { user: Member; anchor: CardAnchor; onClose: () => void }) {
  const card = useRef<HTMLDivElement>(null);
  const close = useRef(props.onClose);
  close.current = props.onClose;
  useEffect(() => {
    const onDown = (event: MouseEvent) => {
      if (card.current && event.target instanceof Node && !card.current.contains(event.target)) close.current();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close.current();
    };
    const timer = setTimeout(() => document.addEventListener("mousedown", onDown), 0);
    document.addEventListener("keydown", onKey);
    return () => {
      clearTimeout(timer);
      document.removeEventListener("mousedown", onDown);
      document.removeEventListener("keydown", onKey);
    };
  }, []);
  const fitsRight = props.anchor.right + 8 + CARD_WIDTH <= window.innerWidth - 8;
  const left = fitsRight ? props.anchor.right + 8 : Math.max(8, props.anchor.left - 8 - CARD_WIDTH);
  const { user } = props;
  return (
    <div
      ref={card}
      role="dialog"
      aria-label="Profile"
      data-testid="profile-card"
      style={{
        position: "fixed",
        left,
        top: Math.max(8, Math.min(props.anchor.top, window.innerHeight - 200)),
        width: CARD_WIDTH,
        zIndex: 2000,
        background: "var(--color2, #141414)",
        border: "1px solid var(--borderColor, #333)",
        borderRadius: 12,
        padding: 16,
        boxSizing: "border-box",
      }}
    >
      <div style={{ fontWeight: 700, fontSize: 16 }}>{user.nickname || user.username}</div>
      {user.nickname && <div style={{ color: "var(--placeholderColor, #999)", fontSize: 13 }}>{user.username}</div>}
      {(user.customRoles ?? []).length > 0 && (
        <div style={{ display: "flex", gap: 4, flexWrap: "wrap", marginTop: 8 }}>
          {(user.customRoles ?? []).map((role) => (
            <span key={role.id} style={{ fontSize: 12, padding: "2px 6px", borderRadius: 6, border: `1px solid ${role.color ?? "#555"}` }}>
              {role.name}
            </span>
          ))}
        </div>
      )}
    </div>
  );
}
