// The actions that appear over a row under the pointer.
import { Pencil, Reply, SmilePlus, Trash2 } from "lucide-react";
import { useRef } from "react";
import "./row.css";

export interface HoverBarProps {
  canReact: boolean;
  canReply: boolean;
  canEdit: boolean;
  canDelete: boolean;
  onReact: (anchor: HTMLElement) => void;
  onReply: () => void;
  onEdit: () => void;
  onDelete: () => void;
}

export function HoverBar({ canReact, canReply, canEdit, canDelete, onReact, onReply, onEdit, onDelete }: HoverBarProps) {
  const reactButton = useRef<HTMLButtonElement>(null);
  if (!canReact && !canReply && !canEdit && !canDelete) return null;
  return (
    <div className="hover-bar">
      {canReact && (
        <button ref={reactButton} type="button" title="Add reaction" aria-label="Add reaction" className="hover-bar-button" onClick={() => reactButton.current && onReact(reactButton.current)}>
          <SmilePlus size={16} />
        </button>
      )}
      {canReply && (
        <button type="button" title="Reply" aria-label="Reply" className="hover-bar-button" onClick={onReply}>
          <Reply size={16} />
        </button>
      )}
      {canEdit && (
        <button type="button" title="Edit" aria-label="Edit" className="hover-bar-button" onClick={onEdit}>
          <Pencil size={16} />
        </button>
      )}
      {canDelete && (
        <button type="button" title="Delete" aria-label="Delete" className="hover-bar-button hover-bar-delete" onClick={onDelete}>
          <Trash2 size={16} />
        </button>
      )}
    </div>
  );
}
