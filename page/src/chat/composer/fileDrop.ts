// Dropping files on the message view, and the page-wide guard that keeps a stray drop from
// making the window open the file.
import { useEffect, useRef, useState, type RefObject } from "react";

/** Drops taken by a drop zone; the page-wide guard leaves them alone. */
const handled = new WeakSet<Event>();
// A drag that started inside the page (text, a picture) is not a file drop.
let dragFromPage = false;
let pageTrackingInstalled = false;

function trackPageDrags() {
  if (pageTrackingInstalled || typeof window === "undefined") return;
  pageTrackingInstalled = true;
  window.addEventListener("dragstart", () => (dragFromPage = true), true);
  const forget = () => (dragFromPage = false);
  window.addEventListener("dragend", forget, true);
  window.addEventListener("drop", forget);
  window.addEventListener("pointermove", forget, true);
}

export function isFileDrag(types: Iterable<string> | ArrayLike<string> | null | undefined): boolean {
  return types != null && Array.from(types as ArrayLike<string>).includes("Files");
}

const countsAsFileDrag = (event: DragEvent) => !dragFromPage && isFileDrag(event.dataTransfer?.types);

/** Whether files are being dragged over the element; dropped files go to `onFiles`. */
export function useFileDrop(
  elementRef: RefObject<HTMLElement | null>,
  onFiles: (files: File[]) => void,
  enabled = true,
): boolean {
  const [over, setOver] = useState(false);
  const latest = useRef(onFiles);
  latest.current = onFiles;

  useEffect(() => {
    const element = elementRef.current;
    if (!enabled || !element) return;
    trackPageDrags();
    let depth = 0;
    const clear = () => {
      depth = 0;
      setOver(false);
    };
    const onEnter = (event: DragEvent) => {
      if (!countsAsFileDrag(event)) return;
      depth += 1;
      setOver(true);
    };
    const onOver = (event: DragEvent) => {
      if (!countsAsFileDrag(event)) return;
      event.preventDefault();
      handled.add(event);
      if (event.dataTransfer) event.dataTransfer.dropEffect = "copy";
    };
    const onLeave = (event: DragEvent) => {
      if (!countsAsFileDrag(event)) return;
      depth = Math.max(0, depth - 1);
      if (depth === 0) setOver(false);
    };
    const onDrop = (event: DragEvent) => {
      clear();
      if (!countsAsFileDrag(event) || handled.has(event)) return;
      event.preventDefault();
      handled.add(event);
      const files = Array.from(event.dataTransfer?.files ?? []);
      if (files.length > 0) latest.current(files);
    };
    element.addEventListener("dragenter", onEnter);
    element.addEventListener("dragover", onOver);
    element.addEventListener("dragleave", onLeave);
    element.addEventListener("drop", onDrop);
    window.addEventListener("drop", clear);
    window.addEventListener("dragend", clear);
    return () => {
      element.removeEventListener("dragenter", onEnter);
      element.removeEventListener("dragover", onOver);
      element.removeEventListener("dragleave", onLeave);
      element.removeEventListener("drop", onDrop);
      window.removeEventListener("drop", clear);
      window.removeEventListener("dragend", clear);
      setOver(false);
    };
  }, [elementRef, enabled]);

  return over;
}

/** Installed once by the root provider: a file drag nobody takes gets "none" and its drop is stopped. */
export function useBlockStrayFileDrops(): void {
  useEffect(() => {
    const onOver = (event: DragEvent) => {
      if (handled.has(event) || !isFileDrag(event.dataTransfer?.types)) return;
      event.preventDefault();
      if (event.dataTransfer) event.dataTransfer.dropEffect = "none";
    };
    const onDrop = (event: DragEvent) => {
      if (handled.has(event) || !isFileDrag(event.dataTransfer?.types)) return;
      event.preventDefault();
    };
    window.addEventListener("dragover", onOver);
    window.addEventListener("drop", onDrop);
    return () => {
      window.removeEventListener("dragover", onOver);
      window.removeEventListener("drop", onDrop);
    };
  }, []);
}
