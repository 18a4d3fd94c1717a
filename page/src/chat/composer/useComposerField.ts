// What both composers' text fields share: growing with the text between 40 and 120 pixels,
// taking the focus when the window regains it or the conversation changes, and placing the
// caret after programmatic changes.
import { dialogOrMenuOpen } from "../../core/widgets/layers";
import { useCallback, useEffect, useLayoutEffect, useRef } from "react";

export const FIELD_MIN_PX = 40;
export const FIELD_MAX_PX = 120;

export type ComposerFieldControl = ReturnType<typeof useComposerField>;

export function useComposerField(text: string, conversation: string) {
  const ref = useRef<HTMLTextAreaElement>(null);
  const caret = useRef<number | null>(null);
  // Where the emoji picker inserts: the last selection the field had.
  const selection = useRef<{ start: number; end: number } | null>(null);

  const focus = useCallback(() => ref.current?.focus(), []);

  useLayoutEffect(() => {
    const field = ref.current;
    if (!field) return;
    field.style.height = "auto";
    const wanted = field.scrollHeight || FIELD_MIN_PX;
    field.style.height = `${Math.min(FIELD_MAX_PX, Math.max(FIELD_MIN_PX, wanted))}px`;
    field.style.overflowY = wanted > FIELD_MAX_PX ? "auto" : "hidden";
    if (caret.current !== null) {
      field.setSelectionRange(caret.current, caret.current);
      caret.current = null;
    }
  }, [text]);

  // Never out of an open dialog or menu: what the user types there belongs there.
  useEffect(() => {
    const take = () => {
      if (!dialogOrMenuOpen()) focus();
    };
    take();
    window.addEventListener("focus", take);
    return () => window.removeEventListener("focus", take);
  }, [conversation, focus]);

  const remember = useCallback(() => {
    const field = ref.current;
    if (field) selection.current = { start: field.selectionStart, end: field.selectionEnd };
  }, []);

  /** The caret lands here after the next render. */
  const placeCaret = useCallback((position: number) => {
    caret.current = position;
  }, []);

  return { ref, focus, remember, selection, placeCaret };
}

/** `text` with `insert` put over the remembered selection (or at the end), and the caret after it. */
export function insertAt(text: string, insert: string, at: { start: number; end: number } | null): { text: string; caret: number } {
  const start = Math.min(at?.start ?? text.length, text.length);
  const end = Math.min(Math.max(at?.end ?? start, start), text.length);
  return { text: text.slice(0, start) + insert + text.slice(end), caret: start + insert.length };
}
