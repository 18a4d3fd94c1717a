// Reaction chips under a message, and the picker that adds one.
import { autoUpdate, flip, offset, shift, size, useFloating } from "@floating-ui/react";
import { lazy, Suspense, useEffect, useMemo } from "react";
import { createPortal } from "react-dom";
import type { Reaction } from "../../../core/store/appStore";

// The grid and the emoji data set load when the picker first opens; nothing shows meanwhile.
const EmojiGrid = lazy(() => import("../../pickers/EmojiGrid").then((m) => ({ default: m.EmojiGrid })));
import { emojiAddress, useMessageRender } from "../renderContext";
import "./row.css";

const CUSTOM_TOKEN = /^:([a-z0-9_]{1,32}):$/;

export function ReactionEmoji({ emoji }: { emoji: string }) {
  const render = useMessageRender();
  const name = CUSTOM_TOKEN.exec(emoji)?.[1];
  const custom = name ? render.customEmoji.get(name) : undefined;
  if (custom) return <img src={emojiAddress(render.serverUrl, custom)} alt={emoji} width={16} height={16} className="reaction-image" />;
  return <span>{emoji}</span>;
}

function reactorName(render: ReturnType<typeof useMessageRender>, key: string): string {
  const member = render.members.get(key);
  return member?.nickname || member?.username || `${key.slice(0, 8)}…`;
}

export interface ReactionChipsProps {
  reactions: readonly Reaction[];
  canReact: boolean;
  onToggle: (emoji: string) => void;
}

export function ReactionChips({ reactions, canReact, onToggle }: ReactionChipsProps) {
  const render = useMessageRender();
  if (reactions.length === 0) return null;
  return (
    <div className="reactions">
      {reactions.map((reaction) => {
        const mine = reaction.users.includes(render.selfKey);
        return (
          <button
            key={reaction.emoji}
            type="button"
            className={mine ? "reaction-chip mine" : "reaction-chip"}
            aria-pressed={mine}
            disabled={!canReact}
            title={`${reaction.users.map((key) => reactorName(render, key)).join(", ")} reacted with ${reaction.emoji}`}
            onClick={() => canReact && onToggle(reaction.emoji)}
          >
            <ReactionEmoji emoji={reaction.emoji} />
            <span>{reaction.count}</span>
          </button>
        );
      })}
    </div>
  );
}

export const PICKER_WIDTH = 332;
export const PICKER_MAX_HEIGHT = 380;

export interface ReactionPickerProps {
  anchor: HTMLElement;
  onPick: (emoji: string) => void;
  onClose: () => void;
}

/** A floating panel above or below its button, wherever there is room, kept on screen. */
export function ReactionPicker(props: ReactionPickerProps) {
  return (
    <Suspense fallback={null}>
      <ReactionPickerPanel {...props} />
    </Suspense>
  );
}

function ReactionPickerPanel({ anchor, onPick, onClose }: ReactionPickerProps) {
  const render = useMessageRender();
  const { refs, floatingStyles } = useFloating({
    elements: { reference: anchor },
    placement: "top-end",
    whileElementsMounted: autoUpdate,
    middleware: [
      offset(6),
      flip({ fallbackPlacements: ["bottom-end", "top-start", "bottom-start"] }),
      shift({ padding: 8 }),
      size({
        padding: 8,
        apply({ availableHeight, elements }) {
          const height = `${Math.max(120, Math.min(PICKER_MAX_HEIGHT, availableHeight))}px`;
          elements.floating.style.maxHeight = height;
          elements.floating.style.height = height;
        },
      }),
    ],
  });
  useEffect(() => {
    const away = (event: MouseEvent) => {
      const floating = refs.floating.current;
      if (floating && !floating.contains(event.target as Node) && !anchor.contains(event.target as Node)) onClose();
    };
    const escape = (event: KeyboardEvent) => event.key === "Escape" && onClose();
    document.addEventListener("mousedown", away);
    document.addEventListener("keydown", escape);
    return () => {
      document.removeEventListener("mousedown", away);
      document.removeEventListener("keydown", escape);
    };
  }, [anchor, onClose, refs.floating]);

  const custom = useMemo(() => (render.directMessage ? undefined : [...render.customEmoji.values()]), [render]);
  return createPortal(
    <div
      ref={refs.setFloating}
      role="dialog"
      aria-label="Add reaction"
      className="reaction-picker"
      // Placed by floating-ui; the size middleware shortens it where the window is low.
      style={{ ...floatingStyles, width: PICKER_WIDTH, height: PICKER_MAX_HEIGHT, maxHeight: PICKER_MAX_HEIGHT }}
    >
      <EmojiGrid
        autoFocus
        customEmojis={custom}
        serverUrl={render.directMessage ? undefined : render.serverUrl}
        onEscape={onClose}
        onPick={(token) => onPick(token)}
      />
    </div>,
    document.body,
  );
}
