// The actions that appear over a row under the pointer.
import { Pencil, Reply, SmilePlus, Trash2 } from "lucide-react";
import { useRef } from "react";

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

const buttonStyle = { all: "unset", cursor: "pointer", padding: 4, borderRadius: 4, display: "flex" } as const;

export function HoverBar({ canReact, canReply, canEdit, canDelete, onReact, onReply, onEdit, onDelete }: HoverBarProps) {
  const reactButton = useRef<HTMLButtonElement>(null);
  if (!canReact && !canReply && !canEdit && !canDelete) return null;
  return (
    <div
      className="hover-bar"
      style={{
        position: "absolute",
        top: -14,
        right: 12,
        display: "flex",
        gap: 2,
        padding: 2,
        borderRadius: 6,
        background: "var(--background, #1a1a1a)",
        border: "1px solid var(--borderColor, #333)",
        zIndex: 2,
      }}
    >
      {canReact && (
        <button ref={reactButton} type="button" title="Add reaction" aria-label="Add reaction" style={buttonStyle} onClick={() => reactButton.current && onReact(reactButton.current)}>
          <SmilePlus size={16} />
        </button>
      )}
      {canReply && (
        <button type="button" title="Reply" aria-label="Reply" style={buttonStyle} onClick={onReply}>
          <Reply size={16} />
        </button>
      )}
      {canEdit && (
        <button type="button" title="Edit" aria-label="Edit" style={buttonStyle} onClick={onEdit}>
          <Pencil size={16} />
        </button>
      )}
      {canDelete && (
        <button type="button" title="Delete" aria-label="Delete" style={{ ...buttonStyle, color: "#ed4245" }} onClick={onDelete}>
          <Trash2 size={16} />
        </button>
      )}
    </div>
  );
}
