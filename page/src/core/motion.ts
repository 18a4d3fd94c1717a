// Motion constants shared by the store's preference and the widget transitions.
export type MotionPreference = "smooth" | "snappy";

export const DEFAULT_MOTION_PREFERENCE: MotionPreference = "smooth";

export const MOTION_EASE = {
  enter: "cubic-bezier(0.16, 1, 0.3, 1)",
  exit: "cubic-bezier(0.4, 0, 1, 1)",
} as const;

export const MOTION_MS = {
  hoverScale: 150,
  serverBubbleHover: 80,
  popIn: 140,
  popOut: 100,
  cardIn: 170,
  cardOut: 110,
} as const;

export type MotionName = keyof typeof MOTION_MS;

// "snappy" turns every duration into 0.
export function motionMs(name: MotionName, preference: MotionPreference): number {
  return preference === "snappy" ? 0 : MOTION_MS[name];
}
