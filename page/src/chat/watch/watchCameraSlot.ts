// The call's camera tiles for the watch-together view, provided by the call's code.
import { createContext, useContext, type ComponentType, type RefObject } from "react";

export interface WatchCameraSlotProps {
  stage: RefObject<HTMLElement | null>;
  fullscreen: boolean;
  part: "row" | "float";
}

const WatchCameraSlotContext = createContext<ComponentType<WatchCameraSlotProps> | null>(null);
export const WatchCameraSlotProvider = WatchCameraSlotContext.Provider;
export const useWatchCameraSlot = () => useContext(WatchCameraSlotContext);
