// A centred dialog over the whole window. Only its backdrop and its close button close it:
// Escape does not, nor does it reach a dialog beneath, so a half-filled form is not lost to a
// stray key.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { layerProps, useDialogFocus } from "./layers";
import { LayerNode, useLayerNode } from "./layerTree";

export interface ModalDialogProps {
  open: boolean;
  onClose: () => void;
  title: ReactNode;
  description?: ReactNode;
  width?: number;
  children?: ReactNode;
}

function ModalDialogBase({ open, onClose, title, description, width = 420, children }: ModalDialogProps) {
  const [mounted, setMounted] = useState(false);
  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => setMounted(true), []);
  useDialogFocus(panel, mounted && open);
  const nodeId = useLayerNode(mounted && open, null);
  if (!mounted || !open) return null;
  const portal = createPortal(
    <div
      data-testid="modal-layer"
      {...layerProps}
      style={{
        position: "fixed",
        inset: 0,
        zIndex: 105002,
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
      }}
    >
      <div
        data-testid="modal-backdrop"
        onClick={onClose}
        style={{ position: "absolute", inset: 0, background: "rgba(0,0,0,0.55)" }}
      />
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-label={typeof title === "string" ? title : undefined}
        tabIndex={-1}
        style={{
          outline: "none",
          position: "relative",
          width,
          maxWidth: "90vw",
          boxSizing: "border-box",
          background: "var(--background, #1a1a1a)",
          color: "var(--color, #eee)",
          border: "1px solid var(--borderColor, #333)",
          borderRadius: 12,
          boxShadow: "0 8px 32px rgba(0,0,0,0.4)",
          padding: 20,
          display: "flex",
          flexDirection: "column",
          gap: 12,
        }}
      >
        <div style={{ display: "flex", alignItems: "center", justifyContent: "space-between", gap: 12 }}>
          <div style={{ fontWeight: 700, fontSize: 16 }}>{title}</div>
          <button
            type="button"
            aria-label="Close"
            onClick={onClose}
            style={{
              width: 28,
              height: 28,
              borderRadius: "50%",
              border: "none",
              background: "var(--backgroundHover, #2a2a2a)",
              color: "var(--color, #eee)",
              display: "flex",
              alignItems: "center",
              justifyContent: "center",
              cursor: "pointer",
              flexShrink: 0,
            }}
          >
            <X size={16} />
          </button>
        </div>
        {description !== undefined && (
          <div style={{ color: "var(--placeholderColor, #999)", fontSize: 14 }}>{description}</div>
        )}
        {children}
      </div>
    </div>,
    document.body,
  );
  return <LayerNode id={nodeId}>{portal}</LayerNode>;
}

function Cancel({ onPress, label = "Cancel" }: { onPress: () => void; label?: string }) {
  return (
    <button
      type="button"
      onClick={onPress}
      style={{
        padding: "8px 16px",
        borderRadius: 8,
        border: "1px solid var(--borderColor, #333)",
        background: "transparent",
        color: "var(--color, #eee)",
        cursor: "pointer",
      }}
    >
      {label}
    </button>
  );
}

export const ModalDialog = Object.assign(ModalDialogBase, { Cancel });
