// Keeps a scrolling list at its end while it is there: through new rows and through late
// layout changes such as pictures that load after their row was drawn or a taller composer.
import { useCallback, useEffect, useRef, type RefObject } from "react";

export const BOTTOM_SLACK_PX = 80;

export interface BottomTracking {
  /** Whether the view is at the end (or was, until the content grew under it). */
  atBottom: RefObject<boolean>;
  toEnd: () => void;
  /** Called from the scroller's scroll handler. */
  noteScroll: () => void;
  /** For code that scrolls on its own (placing a jump target): records where the view now is. */
  noteScrolledTo: () => void;
}

const nearEnd = (element: HTMLElement) => element.scrollHeight - element.scrollTop - element.clientHeight <= BOTTOM_SLACK_PX;
const always = () => true;

/**
 * `follow` says whether growth may move the view now; `onOtherGrowth` runs for growth that
 * does not move it; `reachesEnd` whether the rendered rows reach the end of the list (rows
 * left out below mean the view is not at the end, wherever it is scrolled).
 */
export function useBottomTracking(
  scroller: RefObject<HTMLElement | null>,
  content: RefObject<HTMLElement | null>,
  follow: () => boolean,
  onOtherGrowth: () => void,
  reachesEnd: () => boolean = always,
): BottomTracking {
  const atBottom = useRef(true);
  const lastTop = useRef(0);
  const latest = useRef({ follow, onOtherGrowth, reachesEnd });
  latest.current = { follow, onOtherGrowth, reachesEnd };

  const toEnd = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    element.scrollTop = element.scrollHeight;
    lastTop.current = element.scrollTop;
    atBottom.current = true;
  }, [scroller]);

  const noteScrolledTo = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    atBottom.current = latest.current.reachesEnd() && nearEnd(element);
    lastTop.current = element.scrollTop;
  }, [scroller]);

  const noteScroll = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    // The scroll event of a jump to the end can arrive after a picture above grew the content;
    // only a move upwards leaves the end.
    const movedUp = element.scrollTop < lastTop.current - 1;
    atBottom.current = latest.current.reachesEnd() && (nearEnd(element) || (atBottom.current && !movedUp));
    lastTop.current = element.scrollTop;
  }, [scroller]);

  useEffect(() => {
    const element = content.current;
    const view = scroller.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      if (atBottom.current && latest.current.follow()) toEnd();
      else latest.current.onOtherGrowth();
    });
    observer.observe(element);
    // The view itself shrinks when the composer grows.
    if (view) observer.observe(view);
    return () => observer.disconnect();
  }, [scroller, content, toEnd]);

  return { atBottom, toEnd, noteScroll, noteScrolledTo };
}
