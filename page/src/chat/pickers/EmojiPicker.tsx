// The tabbed emoji picker above its opener button: the standard grid and the server's own
// emoji.
import { useEffect, useRef, useState, type CSSProperties } from "react";
import { createPortal } from "react-dom";
import { Smile } from "lucide-react";
import { useAppStore, type CustomEmoji } from "../../core/store/appStore";
import { EmojiGrid } from "./EmojiGrid";
import "./pickers.css";

export const PICKER_WIDTH = 332;
export const PICKER_HEIGHT = 400;
const NO_EMOJI: readonly CustomEmoji[] = [];

export interface EmojiPickerProps {
  anchor: HTMLElement | null;
  open: boolean;
  onSelect(token: string): void;
  onClose(): void;
  serverUrl?: string | null;
}

export function EmojiPicker(props: EmojiPickerProps) {
  const { open, anchor, serverUrl } = props;
  const [tab, setTab] = useState<"standard" | "server">("standard");
  const panel = useRef<HTMLDivElement>(null);
  const custom = useAppStore((s) => (serverUrl ? s.customEmojis[serverUrl]?.list : undefined)) ?? NO_EMOJI;
  const close = useRef(props.onClose);
  close.current = props.onClose;

  useEffect(() => {
    if (!open) return;
    const onDown = (event: MouseEvent) => {
      const target = event.target;
      if (!(target instanceof Node)) return;
      if (panel.current?.contains(target) || anchor?.contains(target)) return;
      close.current();
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [open, anchor]);

  if (!open || typeof document === "undefined") return null;
  const rect = anchor?.getBoundingClientRect();
  // Above the opener, its right edge on the opener's; the size is the class's.
  const place: CSSProperties = {
    bottom: rect ? window.innerHeight - rect.top + 6 : 8,
    left: rect ? rect.right - PICKER_WIDTH : 8,
  };
  const pick = (token: string, keepOpen: boolean) => {
    props.onSelect(token);
    if (!keepOpen) props.onClose();
  };

  return createPortal(
    <div ref={panel} role="dialog" aria-label="Emoji" data-testid="emoji-picker" className="emoji-picker" style={place}>
      <div role="tablist" className="emoji-picker-tabs">
        <button type="button" role="tab" aria-selected={tab === "standard"} onClick={() => setTab("standard")} className="emoji-picker-tab">
          😊 Standard
        </button>
        <button type="button" role="tab" aria-selected={tab === "server"} onClick={() => setTab("server")} className="emoji-picker-tab">
          {custom.length > 0 ? `✨ Server (${custom.length})` : "✨ Server"}
        </button>
      </div>
      <div className="emoji-picker-body">
        {tab === "standard" ? (
          <EmojiGrid autoFocus onPick={pick} onEscape={props.onClose} />
        ) : !serverUrl ? null : custom.length === 0 ? (
          <div className="picker-empty">No custom emojis yet</div>
        ) : (
          <div className="emoji-picker-custom">
            {custom.map((emoji) => (
              <button
                key={emoji.id}
                type="button"
                title={`:${emoji.name}:`}
                aria-label={`:${emoji.name}:`}
                onClick={(event) => pick(`:${emoji.name}:`, event.shiftKey)}
                className="emoji-picker-custom-cell"
              >
                <img src={serverUrl + emoji.url} alt={emoji.name} width={28} height={28} className="emoji-image" />
              </button>
            ))}
          </div>
        )}
      </div>
    </div>,
    document.body,
  );
}

/** The opener button with its picker; pressing it again closes the picker. */
export function EmojiButton(props: { onSelect(token: string): void; serverUrl?: string | null; disabled?: boolean }) {
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  return (
    <>
      <button
        ref={button}
        type="button"
        title="Emoji"
        aria-label="Emoji"
        aria-expanded={open}
        disabled={props.disabled}
        onClick={() => setOpen((o) => !o)}
        className="emoji-button"
      >
        <Smile size={20} />
      </button>
      <EmojiPicker anchor={button.current} open={open} onSelect={props.onSelect} onClose={() => setOpen(false)} serverUrl={props.serverUrl} />
    </>
  );
}
