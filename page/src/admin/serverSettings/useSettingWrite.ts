// One setting's write: busy while the request runs, then "Saved!" in green for 2 s, or the
// failure in red until the next change.
import { useCallback, useEffect, useRef, useState } from "react";
import type { WriteOutcome } from "../adminRequest";
import { settingFailureText, SAVE_SETTING_FAILED } from "./settingTexts";

export const SAVED_MS = 2_000;

export interface SettingStatus {
  text: string;
  tone: "success" | "error";
}

export function useSavedStatus() {
  const [status, setStatus] = useState<SettingStatus | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const clearTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => clearTimer, []);
  const succeed = useCallback((text = "Saved!") => {
    clearTimer();
    setStatus({ text, tone: "success" });
    timer.current = setTimeout(() => setStatus(null), SAVED_MS);
  }, []);
  const fail = useCallback((text: string) => {
    clearTimer();
    setStatus({ text, tone: "error" });
  }, []);
  const clear = useCallback(() => {
    clearTimer();
    setStatus(null);
  }, []);
  return { status, succeed, fail, clear };
}

/** Runs `send`; on success calls `onSaved` and shows the success text. */
export function useSettingWrite(fallback = SAVE_SETTING_FAILED) {
  const [busy, setBusy] = useState(false);
  const { status, succeed, fail, clear } = useSavedStatus();
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  const run = useCallback(
    async (send: () => Promise<WriteOutcome>, onSaved: () => void, successText?: string) => {
      setBusy(true);
      clear();
      const outcome = await send();
      if (!live.current) return outcome;
      setBusy(false);
      if (outcome.ok) {
        onSaved();
        succeed(successText);
      } else fail(settingFailureText(outcome, fallback));
      return outcome;
    },
    [fallback, clear, succeed, fail],
  );
  return { busy, status, run };
}
