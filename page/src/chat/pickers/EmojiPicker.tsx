// The tabbed emoji picker above its opener button: the standard grid and the server's own
// emoji.
import { useEffect, useRef, useState, type CSSProperties } from "react";
import { createPortal } from "react-dom";
import { Smile } from "lucide-react";
import { useAppStore, type CustomEmoji } from "../../core/store/appStore";
import { EmojiGrid } from "./EmojiGrid";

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

function tabStyle(selected: boolean): CSSProperties {
  return {
    flex: 1,
    padding: "8px 0",
    border: "none",
    borderBottom: selected ? "2px solid var(--accentBackground, #5865f2)" : "2px solid transparent",
    background: "transparent",
    color: "inherit",
    fontWeight: selected ? 700 : 500,
    cursor: "pointer",
  };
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
  const style: CSSProperties = {
    position: "fixed",
    width: PICKER_WIDTH,
    height: PICKER_HEIGHT,
    bottom: rect ? window.innerHeight - rect.top + 6 : 8,
    left: rect ? rect.right - PICKER_WIDTH : 8,
    zIndex: 3000,
    boxSizing: "border-box",
    display: "flex",
    flexDirection: "column",
    background: "var(--color2, #141414)",
    color: "var(--color, #eee)",
    border: "1px solid var(--borderColor, #333)",
    borderRadius: 10,
    boxShadow: "0 8px 24px rgba(0,0,0,0.4)",
    overflow: "hidden",
  };
  const pick = (token: string, keepOpen: boolean) => {
    props.onSelect(token);
    if (!keepOpen) props.onClose();
  };

  return createPortal(
    <div ref={panel} role="dialog" aria-label="Emoji" data-testid="emoji-picker" style={style}>
      <div role="tablist" style={{ display: "flex", borderBottom: "1px solid var(--borderColor, #333)" }}>
        <button type="button" role="tab" aria-selected={tab === "standard"} onClick={() => setTab("standard")} style={tabStyle(tab === "standard")}>
          😊 Standard
        </button>
        <button type="button" role="tab" aria-selected={tab === "server"} onClick={() => setTab("server")} style={tabStyle(tab === "server")}>
          {custom.length > 0 ? `✨ Server (${custom.length})` : "✨ Server"}
        </button>
      </div>
      <div style={{ flex: 1, minHeight: 0 }}>
        {tab === "standard" ? (
          <EmojiGrid autoFocus onPick={pick} onEscape={props.onClose} />
        ) : !serverUrl ? null : custom.length === 0 ? (
          <div style={{ padding: 16, textAlign: "center", color: "var(--placeholderColor, #999)", fontSize: 13 }}>No custom emojis yet</div>
        ) : (
          <div style={{ display: "flex", flexWrap: "wrap", padding: 8, overflowY: "auto", maxHeight: "100%", boxSizing: "border-box" }}>
            {custom.map((emoji) => (
              <button
                key={emoji.id}
                type="button"
                title={`:${emoji.name}:`}
                aria-label={`:${emoji.name}:`}
                onClick={(event) => pick(`:${emoji.name}:`, event.shiftKey)}
                style={{ width: 36, height: 36, border: "none", borderRadius: 6, background: "transparent", cursor: "pointer", padding: 4 }}
              >
                <img src={serverUrl + emoji.url} alt={emoji.name} width={28} height={28} style={{ objectFit: "contain" }} />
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
        style={{ border: "none", background: "transparent", color: "var(--color11, #bbb)", cursor: "pointer", display: "flex", alignItems: "center", padding: 4 }}
      >
        <Smile size={20} />
      </button>
      <EmojiPicker anchor={button.current} open={open} onSelect={props.onSelect} onClose={() => setOpen(false)} serverUrl={props.serverUrl} />
    </>
  );
}
