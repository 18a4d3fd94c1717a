// A drop-down whose entries depend on the viewer's role and permissions.
import { useCallback, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { MOTION_EASE, MOTION_MS } from "../motion";
import { useCloseOnOutsideActions } from "./ContextMenu";
import type { MemberRank, RoleGatedOption } from "./menuOption";
import { MenuRow } from "./MenuRow";
import { currentViewport, ROLE_MENU_WIDTH, roleMenuPosition } from "./placement";
import { badgeText, isOptionVisible } from "./roleGate";
import { useSingleOpenPopover } from "./singleOpen";
import { menuContainer } from "./layers";
import { transitionStyle, useMotion, useTransitionPhase } from "./motionHooks";

export interface MenuTriggerProps {
  open: () => void;
  close: () => void;
  toggle: () => void;
  isOpen: boolean;
}

interface Placement {
  x: number;
  y: number;
  originY: "top" | "bottom";
}

export function RoleGatedMenu(props: {
  options: RoleGatedOption[];
  trigger: (controls: MenuTriggerProps) => ReactNode;
  currentRole?: MemberRank | null;
  permissions?: ReadonlySet<string> | readonly string[] | null;
}) {
  const { options, trigger, currentRole, permissions } = props;
  const visible = options.filter((option) => isOptionVisible(option, currentRole, permissions));
  const [isOpen, setIsOpen] = useState(false);
  const [placement, setPlacement] = useState<Placement>({ x: 0, y: 0, originY: "top" });
  const anchor = useRef<HTMLSpanElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const motion = useMotion();
  const popIn = motion.duration(MOTION_MS.popIn);
  const popOut = motion.duration(MOTION_MS.popOut);
  const { shouldRender, phase } = useTransitionPhase(isOpen, popOut);

  const rows = visible.length;
  const open = useCallback(() => {
    const box = anchor.current?.firstElementChild?.getBoundingClientRect() ?? anchor.current?.getBoundingClientRect();
    if (box) setPlacement(roleMenuPosition({ left: box.left, bottom: box.bottom }, rows, currentViewport()));
    setIsOpen(true);
  }, [rows]);
  const close = useCallback(() => setIsOpen(false), []);
  const toggle = useCallback(() => (isOpen ? close() : open()), [isOpen, open, close]);

  return (
    <>
      <span ref={anchor} style={{ display: "contents" }}>
        {trigger({ open, close, toggle, isOpen })}
      </span>
      {isOpen && <OpenMenuRules menu={menu} onClose={close} />}
      {shouldRender &&
        createPortal(
          <div
            ref={menu}
            role="menu"
            data-testid="role-gated-menu"
            onClick={(event) => event.stopPropagation()}
            style={{
              position: "fixed",
              left: placement.x,
              top: placement.y,
              zIndex: 9999,
              minWidth: ROLE_MENU_WIDTH,
              background: "var(--color2, #1e1e1e)",
              border: "1px solid var(--borderColor, #333)",
              borderRadius: 8,
              boxShadow: "0 4px 20px rgba(0,0,0,0.4)",
              maxHeight: "calc(100vh - 16px)",
              overflowY: "auto",
              padding: "4px 0",
              boxSizing: "border-box",
              fontFamily: "var(--f-family, inherit)",
              transformOrigin: placement.originY,
              ...transitionStyle(
                phase,
                phase === "exiting" ? popOut : popIn,
                MOTION_EASE.enter,
                MOTION_EASE.exit,
                placement.originY,
              ),
            }}
          >
            {visible.map((option, index) => (
              <MenuRow
                key={index}
                label={option.label}
                icon={option.icon}
                destructive={option.destructive}
                fontFamily="var(--f-family, inherit)"
                trailing={option.badge !== undefined ? <Badge count={option.badge} /> : undefined}
                onChoose={() => {
                  option.action();
                  close();
                }}
              />
            ))}
          </div>,
          menuContainer(),
        )}
    </>
  );
}

// Registered under the single-open rule only while open.
function OpenMenuRules(props: { menu: React.RefObject<HTMLElement | null>; onClose: () => void }) {
  useSingleOpenPopover(props.onClose);
  useCloseOnOutsideActions(props.onClose, props.menu, false);
  return null;
}

function Badge(props: { count: number }) {
  return (
    <span
      data-testid="menu-badge"
      style={{
        background: "var(--green10, #30a46c)",
        color: "#fff",
        fontWeight: 700,
        fontSize: 10,
        height: 18,
        minWidth: 18,
        borderRadius: 9,
        padding: "0 5px",
        display: "inline-flex",
        alignItems: "center",
        justifyContent: "center",
        boxSizing: "border-box",
        flexShrink: 0,
      }}
    >
      {badgeText(props.count)}
    </span>
  );
}
