// Transitions that honour the user's motion preference ("snappy" makes them instant).
import { useCallback, useEffect, useMemo, useState, type CSSProperties } from "react";
import { MOTION_EASE, MOTION_MS } from "../motion";
import { useAppStore } from "../store/appStore";

export type TransitionPhase = "entering" | "entered" | "exiting" | "exited";

export function useMotion() {
  const preference = useAppStore((state) => state.motionPreference);
  const setPreference = useAppStore((state) => state.setMotionPreference);
  const isSnappy = preference === "snappy";
  const duration = useCallback((ms: number) => (isSnappy ? 0 : ms), [isSnappy]);
  const hoverScaleStyle = useCallback(
    (ms: number = MOTION_MS.hoverScale): CSSProperties =>
      isSnappy
        ? { transition: "none" }
        : { transition: `transform ${ms}ms ${MOTION_EASE.enter}, border-radius ${ms}ms ${MOTION_EASE.enter}` },
    [isSnappy],
  );
  return useMemo(
    () => ({ preference, setPreference, isSnappy, hoverScaleStyle, duration }),
    [preference, setPreference, isSnappy, hoverScaleStyle, duration],
  );
}

export function useTransitionPhase(open: boolean, exitMs: number): { shouldRender: boolean; phase: TransitionPhase } {
  const [phase, setPhase] = useState<TransitionPhase>(open ? "entering" : "exited");
  const [wasOpen, setWasOpen] = useState(open);
  // The phase follows `open` in the same render, so an opening menu is drawn at once.
  if (open !== wasOpen) {
    setWasOpen(open);
    setPhase(open ? "entering" : exitMs <= 0 ? "exited" : "exiting");
  }

  useEffect(() => {
    if (phase === "entering") {
      let second = 0;
      const first = requestAnimationFrame(() => {
        second = requestAnimationFrame(() => setPhase("entered"));
      });
      return () => {
        cancelAnimationFrame(first);
        cancelAnimationFrame(second);
      };
    }
    if (phase === "exiting") {
      const timer = setTimeout(() => setPhase("exited"), exitMs);
      return () => clearTimeout(timer);
    }
    return undefined;
  }, [phase, exitMs]);

  return { shouldRender: phase !== "exited", phase };
}

export function transitionStyle(
  phase: TransitionPhase,
  duration: number,
  enterEase: string,
  exitEase: string,
  originY: "top" | "bottom",
  fromScale = 0.96,
): CSSProperties {
  const ease = phase === "exiting" ? exitEase : enterEase;
  const transition = `opacity ${duration}ms ${ease}, transform ${duration}ms ${ease}`;
  if (phase === "entering" || phase === "exiting") {
    return {
      opacity: 0,
      transform: `translateY(${originY === "bottom" ? 6 : -6}px) scale(${fromScale})`,
      transition,
      pointerEvents: "none",
    };
  }
  return { opacity: 1, transform: "translateY(0px) scale(1)", transition };
}
