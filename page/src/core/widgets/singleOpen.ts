// Only one pop-up menu is open at a time: the slot holds the close function of the open one.
import { useEffect, useRef } from "react";

let openClose: (() => void) | null = null;

export function registerOpenPopover(close: () => void) {
  const previous = openClose;
  openClose = null;
  if (previous && previous !== close) previous();
  openClose = close;
}

export function unregisterPopover(close: () => void) {
  if (openClose === close) openClose = null;
}

// Registers while active; the latest onClose is the one called.
export function useSingleOpenPopover(onClose: () => void, active = true) {
  const latest = useRef(onClose);
  latest.current = onClose;
  useEffect(() => {
    if (!active) return;
    const close = () => latest.current();
    registerOpenPopover(close);
    return () => unregisterPopover(close);
  }, [active]);
}
