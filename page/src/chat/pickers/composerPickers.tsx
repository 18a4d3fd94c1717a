// The pickers in the shape the composers take them: each opens above the composer that
// mounts it, and presses inside that composer (its opener buttons) leave it to the composer.
import { lazy, Suspense, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import type { GifResult } from "../../core/gif";
import { shortcodeSuggestions } from "./shortcodes";

// The pickers and the emoji data set load when a picker first opens; nothing shows meanwhile.
const EmojiPicker = lazy(() => import("./EmojiPicker").then((m) => ({ default: m.EmojiPicker })));
const GifPicker = lazy(() => import("./GifPicker").then((m) => ({ default: m.GifPicker })));

interface SlotProps<T> {
  onPick(value: T): void;
  onClose(): void;
}

/** The element the slot is mounted in: the composer's own box. */
function useHost() {
  const marker = useRef<HTMLSpanElement>(null);
  const [host, setHost] = useState<HTMLElement | null>(null);
  useLayoutEffect(() => setHost(marker.current?.parentElement ?? null), []);
  return { marker: <span ref={marker} hidden />, host };
}

export function ComposerEmojiPicker(props: SlotProps<string> & { serverUrl: string | null; standardOnly: boolean }) {
  const { marker, host } = useHost();
  return (
    <>
      {marker}
      {host && (
        <Suspense fallback={null}>
          <EmojiPicker anchor={host} open onSelect={props.onPick} onClose={props.onClose} serverUrl={props.standardOnly ? null : props.serverUrl} />
        </Suspense>
      )}
    </>
  );
}

export function ComposerGifPicker(props: SlotProps<GifResult> & { serverUrl: string }) {
  const { marker, host } = useHost();
  const rect = host?.getBoundingClientRect();
  return (
    <>
      {marker}
      {host && rect && (
        <Suspense fallback={null}>
          <GifPicker
            serverUrl={props.serverUrl}
            anchor={{ top: rect.top, left: rect.left, width: rect.width }}
            onSelect={props.onPick}
            onClose={props.onClose}
            keepOpenWithin={host}
          />
        </Suspense>
      )}
    </>
  );
}

/** What a composer of a server's channel takes from this folder. */
export function composerPickerProps(serverUrl: string) {
  return {
    shortcodeSuggestions,
    renderEmojiPicker: (p: SlotProps<string> & { standardOnly: boolean }): ReactNode => (
      <ComposerEmojiPicker serverUrl={serverUrl} standardOnly={p.standardOnly} onPick={p.onPick} onClose={p.onClose} />
    ),
    renderGifPicker: (p: SlotProps<GifResult>): ReactNode => <ComposerGifPicker serverUrl={serverUrl} onPick={p.onPick} onClose={p.onClose} />,
  };
}
