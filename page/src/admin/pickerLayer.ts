// A list that drops from a button: a press outside both or Escape closes it. In the floating
// tree of a dialog it is a layer of its own, so Escape closes only the list, not the dialog.
import { useDismiss, useFloating, useFloatingNodeId, useInteractions } from "@floating-ui/react";
import { useRef } from "react";

export function usePickerLayer(open: boolean, onClose: () => void) {
  const latest = useRef(onClose);
  latest.current = onClose;
  const nodeId = useFloatingNodeId();
  const { refs, context } = useFloating({
    nodeId,
    open,
    onOpenChange: (next) => {
      if (!next) latest.current();
    },
  });
  const { getReferenceProps, getFloatingProps } = useInteractions([useDismiss(context)]);
  return { nodeId, refs, getReferenceProps, getFloatingProps };
}
