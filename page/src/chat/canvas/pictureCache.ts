// Canvas pictures fetched with the session token and held as local object addresses, per
// server and media path for the page's run. Requests for one path share one fetch.
import { useEffect, useState } from "react";
import { apiFetch } from "../../core/api";
import { isCanvasMediaPath } from "./canvasRules";

type Entry = Promise<string>;
const entries = new Map<string, Entry>();

const keyOf = (serverUrl: string, path: string) => `${serverUrl}\n${path}`;

export function fetchCanvasPicture(serverUrl: string, path: string): Promise<string> {
  if (!isCanvasMediaPath(path)) return Promise.reject(new Error("not a canvas media path"));
  const key = keyOf(serverUrl, path);
  let entry = entries.get(key);
  if (!entry) {
    entry = (async () => {
      const response = await apiFetch(serverUrl, path);
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      return URL.createObjectURL(await response.blob());
    })();
    entries.set(key, entry);
    // A failure is not kept, so the next drawing retries.
    entry.catch(() => entries.delete(key));
  }
  return entry;
}

export type PictureState = { status: "none" } | { status: "loading" } | { status: "ready"; url: string } | { status: "failed" };

export function useCanvasPicture(serverUrl: string, path: string | undefined): PictureState {
  const [state, setState] = useState<PictureState>({ status: "none" });
  useEffect(() => {
    if (!isCanvasMediaPath(path)) {
      setState({ status: "none" });
      return;
    }
    let live = true;
    setState((old) => (old.status === "ready" ? old : { status: "loading" }));
    fetchCanvasPicture(serverUrl, path).then(
      (url) => live && setState({ status: "ready", url }),
      () => live && setState({ status: "failed" }),
    );
    return () => {
      live = false;
    };
  }, [serverUrl, path]);
  return state;
}

/** For tests: forgets every held picture. */
export function clearCanvasPictures(): void {
  entries.clear();
}
