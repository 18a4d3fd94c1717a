// The layer every dialog and sheet sits in: portalled above the page, the focus kept inside and
// given back on closing, Escape and the backdrop dismissing it. Dialogs opened from inside one
// become its children in one floating tree, so Escape closes only the topmost and a child
// always stacks above its parent.
import { FloatingFocusManager, FloatingNode, FloatingPortal, useDismiss, useFloating, useFloatingNodeId } from "@floating-ui/react";
import { createContext, useContext, useRef, type CSSProperties, type MouseEvent, type ReactNode } from "react";
import { firstField, layerProps } from "./layers";
import { LayerTree } from "./layerTree";
import "./widgets.css";

// The attribute floating-ui looks for on the element that takes the focus when nothing else does.
const FOCUS_TARGET = "data-floating-ui-focusable";
/** Spread on a dialog's panel: the focus falls back to it, and it is read as the dialog. */
export const panelProps = { [FOCUS_TARGET]: "", tabIndex: -1 } as const;

const ParentStacking = createContext(0);

export interface DialogLayerProps {
  /** The backdrop was clicked, or Escape pressed where it closes this dialog. */
  onDismiss(): void;
  escapeCloses?: boolean;
  /** Stacking order of this kind of dialog; a dialog opened from another is raised above it. */
  zIndex: number;
  className: string;
  testId?: string;
  /** The backdrop (with this class) is drawn first, under the rest of the layer. */
  backdropClassName: string;
  backdropTestId?: string;
  children: ReactNode;
}

export function DialogLayer(props: DialogLayerProps) {
  return (
    <LayerTree>
      <Layer {...props} />
    </LayerTree>
  );
}

function Layer(props: DialogLayerProps) {
  const nodeId = useFloatingNodeId();
  const dismiss = useRef(props.onDismiss);
  dismiss.current = props.onDismiss;
  const { refs, context } = useFloating({
    nodeId,
    open: true,
    onOpenChange: (open) => {
      if (!open) dismiss.current();
    },
  });
  useDismiss(context, { escapeKey: props.escapeCloses ?? false, outsidePress: false });
  const initialFocus = useRef<HTMLElement | null>(null);
  const below = useContext(ParentStacking);
  const zIndex = Math.max(props.zIndex, below + 1);
  const style: CSSProperties = { zIndex };

  return (
    <FloatingNode id={nodeId}>
      <FloatingPortal>
        <FloatingFocusManager context={context} initialFocus={initialFocus}>
          <div
            ref={(element) => {
              refs.setFloating(element);
              if (element) initialFocus.current = firstField(element);
            }}
            data-testid={props.testId}
            {...layerProps}
            className={props.className}
            style={style}
          >
            <div
              data-testid={props.backdropTestId}
              className={props.backdropClassName}
              onClick={(event: MouseEvent) => context.onOpenChange(false, event.nativeEvent, "outside-press")}
            />
            <ParentStacking.Provider value={zIndex}>{props.children}</ParentStacking.Provider>
          </div>
        </FloatingFocusManager>
      </FloatingPortal>
    </FloatingNode>
  );
}
