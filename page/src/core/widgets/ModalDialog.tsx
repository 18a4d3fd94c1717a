// A centred dialog over the whole window. Only its backdrop and its close button close it:
// Escape does not, nor does it reach a dialog beneath, so a half-filled form is not lost to a
// stray key.
import type { CSSProperties, ReactNode } from "react";
import { X } from "lucide-react";
import { Button } from "./Button";
import { DialogLayer, panelProps } from "./DialogLayer";
import "./widgets.css";

export interface ModalDialogProps {
  open: boolean;
  onClose: () => void;
  title: ReactNode;
  description?: ReactNode;
  width?: number;
  children?: ReactNode;
}

function ModalDialogBase({ open, onClose, title, description, width = 420, children }: ModalDialogProps) {
  if (!open) return null;
  // The width is the caller's; the class holds the rest.
  const size: CSSProperties = { width };
  return (
    <DialogLayer
      onDismiss={onClose}
      zIndex={105002}
      className="modal-layer"
      testId="modal-layer"
      backdropClassName="modal-backdrop"
      backdropTestId="modal-backdrop"
    >
      <div {...panelProps} role="dialog" aria-modal="true" aria-label={typeof title === "string" ? title : undefined} className="modal-panel" style={size}>
        <div className="modal-header">
          <div className="modal-title">{title}</div>
          <button type="button" aria-label="Close" onClick={onClose} className="modal-close">
            <X size={16} />
          </button>
        </div>
        {description !== undefined && <div className="modal-description">{description}</div>}
        {children}
      </div>
    </DialogLayer>
  );
}

function Cancel({ onPress, label = "Cancel" }: { onPress: () => void; label?: string }) {
  return (
    <Button tone="plain" size="large" onClick={onPress}>
      {label}
    </Button>
  );
}

export const ModalDialog = Object.assign(ModalDialogBase, { Cancel });
