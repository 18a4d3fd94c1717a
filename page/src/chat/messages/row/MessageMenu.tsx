// The message's own right-click menu: what the hover bar offers, plus copying the text or the
// link under the pointer; deleting asks first.
import { Copy, Link, Pencil, Reply, SmilePlus, Trash2 } from "lucide-react";
import { Button, ModalDialog } from "../../../core/widgets";
import type { MenuOption } from "../../../core/widgets/menuOption";
import "./row.css";

export const DELETE_TITLE = "Delete Message";
export const DELETE_TEXT = "Are you sure you want to delete this message? This cannot be undone.";

export interface MessageMenuChoices {
  canReact: boolean;
  canReply: boolean;
  canEdit: boolean;
  canDelete: boolean;
  text: string;
  /** The address of the link that was right-clicked, if any. */
  link: string | null;
  onReact: () => void;
  onReply: () => void;
  onEdit: () => void;
  onDelete: () => void;
}

const copy = (text: string) => void navigator.clipboard?.writeText(text).catch(() => {});

export function messageMenuOptions(c: MessageMenuChoices): MenuOption[] {
  const options: MenuOption[] = [];
  if (c.canReact) options.push({ label: "Add Reaction", icon: <SmilePlus size={16} />, action: c.onReact });
  if (c.canReply) options.push({ label: "Reply", icon: <Reply size={16} />, action: c.onReply });
  if (c.canEdit) options.push({ label: "Edit Message", icon: <Pencil size={16} />, action: c.onEdit });
  if (c.text.trim() !== "") options.push({ label: "Copy Text", icon: <Copy size={16} />, action: () => copy(c.text) });
  if (c.link) options.push({ label: "Copy Link", icon: <Link size={16} />, action: () => copy(c.link!) });
  if (c.canDelete) options.push({ label: DELETE_TITLE, icon: <Trash2 size={16} />, destructive: true, action: c.onDelete });
  return options;
}

export interface ConfirmDeleteProps {
  open: boolean;
  onCancel: () => void;
  onConfirm: () => void;
  title?: string;
  text?: string;
  cancelLabel?: string;
}

/** Asks before a message is deleted, in the channels and in direct messages. */
export function ConfirmDelete({ open, onCancel, onConfirm, title = DELETE_TITLE, text = DELETE_TEXT, cancelLabel }: ConfirmDeleteProps) {
  return (
    <ModalDialog open={open} onClose={onCancel} title={title} description={text}>
      <div className="button-row">
        <ModalDialog.Cancel onPress={onCancel} label={cancelLabel} />
        <Button tone="danger" size="large" onClick={onConfirm}>
          Delete
        </Button>
      </div>
    </ModalDialog>
  );
}
