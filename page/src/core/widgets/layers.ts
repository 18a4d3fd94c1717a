// Dialog layers and their focus. Each dialog layer carries the attribute below; menus go into
// the topmost one, so a menu opened from a dialog stacks above it, and typing meant for a
// dialog never falls through to what lies beneath.
import { useEffect, type RefObject } from "react";

export const LAYER_ATTRIBUTE = "data-modal-layer";
export const layerProps = { [LAYER_ATTRIBUTE]: "" } as const;

/** Where a menu is portalled: the topmost open dialog layer, else the document body. */
export function menuContainer(): HTMLElement {
  const layers = document.querySelectorAll<HTMLElement>(`[${LAYER_ATTRIBUTE}]`);
  return layers[layers.length - 1] ?? document.body;
}

/** Whether a dialog is open or a menu is showing: typing then belongs to them. */
export function dialogOrMenuOpen(): boolean {
  return document.querySelector(`[${LAYER_ATTRIBUTE}], [aria-modal="true"], [role="menu"]`) !== null;
}

const FIELDS = [
  "input:not([type]):not([disabled]):not([readonly])",
  ...["text", "search", "email", "url", "tel", "password", "number", "datetime-local", "date"].map(
    (type) => `input[type="${type}"]:not([disabled]):not([readonly])`,
  ),
  "textarea:not([disabled]):not([readonly])",
  "select:not([disabled])",
].join(", ");

/** The first field of a dialog, which takes the focus when it opens; null when it has none. */
export function firstField(dialog: HTMLElement): HTMLElement | null {
  return [...dialog.querySelectorAll<HTMLElement>(FIELDS)].find((element) => !element.closest("[hidden]")) ?? null;
}

/**
 * On opening the first field takes the focus (a dialog without one takes it itself, so typing
 * leaves whatever was focused beneath); on closing the focus goes back where it was. The
 * dialog needs tabIndex -1. A step that brings new fields focuses them with autoFocus.
 */
export function useDialogFocus(dialog: RefObject<HTMLElement | null>, open: boolean): void {
  useEffect(() => {
    const element = dialog.current;
    if (!open || !element) return;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    (firstField(element) ?? element).focus();
    return () => {
      const active = document.activeElement;
      if (before?.isConnected && (!active || active === document.body || !active.isConnected)) before.focus();
    };
  }, [dialog, open]);
}
