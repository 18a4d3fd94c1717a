// Nested layers (a dialog over the server settings, a menu over a dialog) as one floating-ui
// tree: Escape reaches only the innermost open layer, so closing a menu, or pressing Escape in
// a dialog that Escape does not close, never closes the layer beneath with its form.
import { FloatingNode, FloatingTree, useDismiss, useFloating, useFloatingNodeId, useFloatingParentNodeId, useFloatingTree } from "@floating-ui/react";
import { useRef, type ReactNode } from "react";

/** The tree that nested layers join; inside another tree it joins that one. */
export function LayerTree({ children }: { children: ReactNode }) {
  return useFloatingTree() === null ? <FloatingTree>{children}</FloatingTree> : <>{children}</>;
}

/** The layer a component is rendered in, or undefined outside every layer. */
export const useLayerParent = (): string | undefined => useFloatingParentNodeId() ?? undefined;

/**
 * Registers a layer in the tree while `open`. With `onEscape` Escape closes it; without, Escape
 * does nothing to it. Either way Escape stops there while it is open. Render its content inside
 * `<LayerNode id={…}>` so the layers opened from it become its children.
 */
export function useLayerNode(open: boolean, onEscape: (() => void) | null): string | undefined {
  const latest = useRef(onEscape);
  latest.current = onEscape;
  const nodeId = useFloatingNodeId();
  const { context } = useFloating({
    nodeId,
    open,
    onOpenChange: (next) => {
      if (!next) latest.current?.();
    },
  });
  useDismiss(context, { escapeKey: onEscape !== null, outsidePress: false });
  return nodeId;
}

/**
 * The layer `id`'s content: the layers opened inside it are its children. Layers rendered
 * elsewhere (a card opened from a row of a dialog) name that dialog's layer here to stack over it.
 */
export const LayerNode = FloatingNode;
