// The question a destructive or access-widening action asks first.
import type { ReactNode } from "react";
import { Button } from "./Button";
import { ModalDialog } from "./ModalDialog";
import "./widgets.css";

export interface ConfirmDialogProps {
  open: boolean;
  title: string;
  text: ReactNode;
  confirmLabel: string;
  busyLabel?: string;
  busy?: boolean;
  danger?: boolean;
  confirmDisabled?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
  children?: ReactNode;
}

export function ConfirmDialog(props: ConfirmDialogProps) {
  return (
    <ModalDialog open={props.open} onClose={() => !props.busy && props.onCancel()} title={props.title} description={props.text}>
      {props.children}
      <div className="button-row">
        <Button onClick={props.onCancel} disabled={props.busy}>
          Cancel
        </Button>
        <Button tone={props.danger === false ? "primary" : "danger"} onClick={props.onConfirm} disabled={props.busy || props.confirmDisabled}>
          {props.busy && props.busyLabel ? props.busyLabel : props.confirmLabel}
        </Button>
      </div>
    </ModalDialog>
  );
}
