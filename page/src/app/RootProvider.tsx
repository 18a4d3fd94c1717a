// Theme class, application font and add-ons around the whole page.
import { useEffect, type ReactNode } from "react";
import { applyAddons, applyFontStyle } from "../core/addons";
import { useAppStore } from "../core/store/appStore";
import "../core/styles/theme.css";
import { useNativeMenuOnlyInFields } from "../core/widgets/nativeMenu";

export function RootProvider({ children }: { children?: ReactNode }) {
  const appFont = useAppStore((state) => state.appFont);
  useNativeMenuOnlyInFields();

  useEffect(() => {
    const root = document.documentElement;
    // The pre-script chose the colour scheme; keep one in place if it could not.
    if (!root.classList.contains("t_dark") && !root.classList.contains("t_light")) root.classList.add("t_dark");
    root.classList.remove("t_unmounted");
  }, []);

  // Its stop function runs on unmount, so a remount (development's double mount) starts afresh.
  useEffect(() => applyAddons(), []);

  useEffect(() => {
    applyFontStyle(appFont);
  }, [appFont]);

  return <>{children}</>;
}
