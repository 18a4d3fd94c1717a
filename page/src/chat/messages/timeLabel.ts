// Time labels of message rows: short for recent messages, the full date for older ones, and
// to the second while Shift is held.
import { useEffect, useState } from "react";

const WEEKDAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];
const two = (n: number) => String(n).padStart(2, "0");
const clock = (d: Date) => `${two(d.getHours())}:${two(d.getMinutes())}`;
const date = (d: Date) => `${two(d.getDate())}/${two(d.getMonth() + 1)}/${d.getFullYear()}`;
const startOfDay = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();

export function timeLabel(iso: string, now: number = Date.now(), precise = false): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return "";
  if (precise) return `${date(d)} ${clock(d)}:${two(d.getSeconds())}`;
  const days = Math.round((startOfDay(new Date(now)) - startOfDay(d)) / 86_400_000);
  if (days === 0) return clock(d);
  if (days === 1) return `Yesterday at ${clock(d)}`;
  if (days > 1 && days <= 6) return `${WEEKDAYS[d.getDay()]} at ${clock(d)}`;
  return `${date(d)} at ${clock(d)}`;
}

export const SHIFT_HOLD_MS = 750;

/** True once Shift has been held for `holdMs` (0: at once), until it is released. */
export function useShiftHeld(holdMs = SHIFT_HOLD_MS): boolean {
  const [held, setHeld] = useState(false);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | null = null;
    const release = () => {
      if (timer) clearTimeout(timer);
      timer = null;
      setHeld(false);
    };
    const down = (event: KeyboardEvent) => {
      if (event.key !== "Shift" || timer || event.repeat) return;
      if (holdMs === 0) setHeld(true);
      else timer = setTimeout(() => setHeld(true), holdMs);
    };
    const up = (event: KeyboardEvent) => {
      if (event.key === "Shift") release();
    };
    window.addEventListener("keydown", down);
    window.addEventListener("keyup", up);
    window.addEventListener("blur", release);
    return () => {
      release();
      window.removeEventListener("keydown", down);
      window.removeEventListener("keyup", up);
      window.removeEventListener("blur", release);
    };
  }, [holdMs]);
  return held;
}
