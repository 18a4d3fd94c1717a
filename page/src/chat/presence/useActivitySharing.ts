// Runs the sharing loop while the host can tell what is running (a Windows host); on this
// Linux host it never starts, so nothing is looked at or sent.
import { useEffect } from "react";
import { onSocketReconnect, sendSocketMessage } from "../../core/realtime";
import type { ServerEntry } from "../../identity";
import { useActivityStore } from "./activityStore";
import { detectActivity, hostReportsWindows } from "./detectActivity";
import { SHARING_TICK_MS, createSharingLoop } from "./sharingLoop";

export const CHANGE_DEBOUNCE_MS = 250;

export function useActivitySharing(servers: readonly ServerEntry[]): void {
  const urls = servers
    .filter((s) => !s.pending && !s.kicked)
    .map((s) => s.url)
    .join("\n");
  useEffect(() => {
    if (!hostReportsWindows()) return;
    const list = urls.split("\n").filter(Boolean);
    const store = useActivityStore;
    const loop = createSharingLoop({
      servers: () => list,
      local: () => store.getState().local,
      prefs: (url) => store.getState().prefs[url],
      load: (url, force) => store.getState().load(url, force),
      detect: (want) => detectActivity(want, true),
      send: (url, frame) => sendSocketMessage(url, frame),
      setSharingNow: (value) => store.getState().setSharingNow(value),
      now: Date.now,
    });
    void loop.tick();
    const timer = setInterval(() => void loop.tick(), SHARING_TICK_MS);
    let debounce: ReturnType<typeof setTimeout> | null = null;
    const unsubscribe = store.subscribe((state, previous) => {
      if (state.local === previous.local && state.prefs === previous.prefs) return;
      // A forced reload answers equal preferences as a new object; only a real change counts.
      const changed = list.filter((url) => JSON.stringify(state.prefs[url]) !== JSON.stringify(previous.prefs[url]));
      if (state.local === previous.local && changed.length === 0) return;
      changed.forEach((url) => loop.resend(url));
      if (debounce) clearTimeout(debounce);
      debounce = setTimeout(() => void loop.tick(), CHANGE_DEBOUNCE_MS);
    });
    const stops = list.map((url) =>
      onSocketReconnect(url, () => {
        loop.forget(url);
        void loop.tick();
      }),
    );
    return () => {
      clearInterval(timer);
      if (debounce) clearTimeout(debounce);
      unsubscribe();
      stops.forEach((stop) => stop());
      loop.stop();
    };
  }, [urls]);
}
