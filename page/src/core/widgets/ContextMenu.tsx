// A right-click menu. It closes on Escape, on any click and on another right click.
import { Fragment, useEffect, useRef, useState, type MouseEvent as ReactMouseEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";
import type { MenuOption } from "./menuOption";
import { MenuRow } from "./MenuRow";
import { CONTEXT_MENU_WIDTH, contextMenuPosition, currentViewport } from "./placement";
import { useSingleOpenPopover } from "./singleOpen";
import { menuContainer } from "./layers";
import { LayerNode, useLayerNode } from "./layerTree";

// About as tall as a slider with its label and note, for keeping the menu inside the window.
const SLOT_ROWS = 3;

/** Closes on Escape (this menu only, not the dialog it was opened from) and on clicks outside; answers the menu's layer node. */
export function useCloseOnOutsideActions(onClose: () => void, menu: React.RefObject<HTMLElement | null>, rightClick: boolean): string | undefined {
  const latest = useRef(onClose);
  latest.current = onClose;
  const nodeId = useLayerNode(true, () => latest.current());
  useEffect(() => {
    const close = () => latest.current();
    const onClick = (event: MouseEvent) => {
      if (menu.current && event.target instanceof Node && menu.current.contains(event.target)) return;
      close();
    };
    if (rightClick) document.addEventListener("contextmenu", close, true);
    // Added after the opening click has finished, so that click does not count.
    const timer = setTimeout(() => document.addEventListener("click", onClick), 0);
    return () => {
      clearTimeout(timer);
      document.removeEventListener("contextmenu", close, true);
      document.removeEventListener("click", onClick);
    };
  }, [menu, rightClick]);
  return nodeId;
}

// `slot` is content of the caller's own (a slider, a note) placed right after the first entry.
export function ContextMenu(props: { position: { x: number; y: number }; options: MenuOption[]; onClose: () => void; slot?: ReactNode }) {
  const { position, options, onClose, slot } = props;
  const menu = useRef<HTMLDivElement>(null);
  useSingleOpenPopover(onClose);
  const nodeId = useCloseOnOutsideActions(onClose, menu, true);
  const { left, top } = contextMenuPosition(position, options.length + (slot ? SLOT_ROWS : 0), currentViewport());

  const portal = createPortal(
    <div
      ref={menu}
      role="menu"
      data-testid="context-menu"
      onClick={(event) => event.stopPropagation()}
      onContextMenu={(event) => {
        // Not a new menu at this spot: the capture listener above has closed this one.
        event.preventDefault();
        event.stopPropagation();
      }}
      style={{
        position: "fixed",
        left,
        top,
        zIndex: 10000,
        minWidth: CONTEXT_MENU_WIDTH,
        background: "var(--color2, #1e1e1e)",
        border: "1px solid var(--borderColor, #333)",
        borderRadius: 8,
        boxShadow: "0 4px 20px rgba(0,0,0,0.4)",
        maxHeight: "calc(100vh - 16px)",
        overflowY: "auto",
        padding: 4,
        boxSizing: "border-box",
      }}
    >
      {options.map((option, index) => (
        <Fragment key={index}>
        <MenuRow
          label={option.label}
          icon={option.icon}
          destructive={option.destructive}
          onChoose={() => {
            option.action();
            onClose();
          }}
        />
        {index === 0 && slot}
        </Fragment>
      ))}
    </div>,
    menuContainer(),
  );
  return <LayerNode id={nodeId}>{portal}</LayerNode>;
}

// Wraps content without adding a box; a right click in it opens the menu at the pointer.
export function ContextMenuArea(props: { options: MenuOption[]; children: ReactNode }) {
  const [position, setPosition] = useState<{ x: number; y: number } | null>(null);
  const onContextMenu = (event: ReactMouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    setPosition({ x: event.clientX, y: event.clientY });
  };
  return (
    <div style={{ display: "contents" }} onContextMenu={onContextMenu}>
      {props.children}
      {position && <ContextMenu position={position} options={props.options} onClose={() => setPosition(null)} />}
    </div>
  );
}
