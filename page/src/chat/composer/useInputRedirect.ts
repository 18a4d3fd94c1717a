// Typing and pasting anywhere in the window go into the composer when nothing else took them.
import { useEffect, useRef } from "react";
import { dialogOrMenuOpen } from "../../core/widgets/layers";
import { isButtonLike, isTextField } from "./textFields";

export interface RedirectedPaste {
  image?: File;
  text?: string;
}

export interface InputRedirect {
  onCharacter(character: string): void;
  onPaste(paste: RedirectedPaste): void;
}

const isSingleCharacter = (key: string) => [...key].length === 1;

/** The key press the composer takes, or null to leave it: never while a dialog or a menu is
 *  open, so a reason, a token or a passphrase typed there cannot reach a channel. */
export function redirectedCharacter(event: KeyboardEvent, focused: Element | null): string | null {
  if (event.defaultPrevented || event.isComposing || event.ctrlKey || event.metaKey || event.altKey) return null;
  if (!isSingleCharacter(event.key) || isTextField(focused) || dialogOrMenuOpen()) return null;
  if (event.key === " " && isButtonLike(focused)) return null;
  return event.key;
}

/** The first picture of a clipboard, else its plain text. */
export function clipboardContent(data: DataTransfer | null): RedirectedPaste {
  if (!data) return {};
  for (const item of Array.from(data.items ?? [])) {
    if (item.type.startsWith("image/")) {
      const file = item.getAsFile();
      if (file) return { image: file };
    }
  }
  return { text: data.getData("text/plain") };
}

export function useInputRedirect(redirect: InputRedirect, enabled = true): void {
  const latest = useRef(redirect);
  latest.current = redirect;

  useEffect(() => {
    if (!enabled) return;
    // Bubble phase on the window: every other handler has had its turn.
    const onKeyDown = (event: KeyboardEvent) => {
      const character = redirectedCharacter(event, document.activeElement);
      if (character === null) return;
      event.preventDefault();
      latest.current.onCharacter(character);
    };
    const onPaste = (event: ClipboardEvent) => {
      if (event.defaultPrevented || isTextField(document.activeElement) || dialogOrMenuOpen()) return;
      const paste = clipboardContent(event.clipboardData);
      if (!paste.image && !paste.text) return;
      event.preventDefault();
      latest.current.onPaste(paste);
    };
    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("paste", onPaste);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("paste", onPaste);
    };
  }, [enabled]);
}
