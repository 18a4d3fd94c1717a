// The web view's own right-click menu (Back, Forward, Reload…) is not the app's: it shows only
// in text fields, for copy and paste, and over selected text, for copying it.
import { useEffect } from "react";

function wantsNativeMenu(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target.closest("input, textarea, [contenteditable=''], [contenteditable='true']")) return true;
  const selection = window.getSelection();
  return selection !== null && !selection.isCollapsed && selection.toString().trim() !== "";
}

export function useNativeMenuOnlyInFields(): void {
  useEffect(() => {
    const onContextMenu = (event: MouseEvent) => {
      if (!wantsNativeMenu(event.target)) event.preventDefault();
    };
    window.addEventListener("contextmenu", onContextMenu);
    return () => window.removeEventListener("contextmenu", onContextMenu);
  }, []);
}
