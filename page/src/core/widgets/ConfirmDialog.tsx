// The question a destructive or access-widening action asks first.
import type { ReactNode } from "react";
import { Button, type ButtonSize } from "./Button";
import { ModalDialog } from "./ModalDialog";
import "./widgets.css";

export interface ConfirmDialogProps {
  open: boolean;
  title: string;
  text?: ReactNode;
  confirmLabel: string;
  busyLabel?: string;
  busy?: boolean;
  danger?: boolean;
  confirmDisabled?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
  children?: ReactNode;
  // The administration dialogs have wider buttons than the others.
  buttonSize?: ButtonSize;
}

export function ConfirmDialog(props: ConfirmDialogProps) {
  return (
    <ModalDialog open={props.open} onClose={() => !props.busy && props.onCancel()} title={props.title} description={props.text}>
      {props.children}
      <div className="button-row">
        <Button size={props.buttonSize} onClick={props.onCancel} disabled={props.busy}>
          Cancel
        </Button>
        <Button size={props.buttonSize} tone={props.danger === false ? "primary" : "danger"} onClick={props.onConfirm} disabled={props.busy || props.confirmDisabled}>
          {props.busy && props.busyLabel ? props.busyLabel : props.confirmLabel}
        </Button>
      </div>
    </ModalDialog>
  );
}
