// Theme class, application font and add-ons around the whole page.
import { useEffect, type ReactNode } from "react";
import { applyFontStyle } from "./addons/fonts";
import { useAppStore } from "./store/appStore";
import "./styles/theme.css";

type AddonsModule = { applyAddons?: () => (() => void) | void };

// The add-on runtime is optional at build time; without it the provider applies none.
const addonModules = import.meta.glob<AddonsModule>("./addons/index.ts", { eager: true });
const applyAddons: () => (() => void) | void = Object.values(addonModules)[0]?.applyAddons ?? (() => undefined);

export function RootProvider({ children }: { children?: ReactNode }) {
  const appFont = useAppStore((state) => state.appFont);

  useEffect(() => {
    const root = document.documentElement;
    // The pre-script chose the colour scheme; keep one in place if it could not.
    if (!root.classList.contains("t_dark") && !root.classList.contains("t_light")) root.classList.add("t_dark");
    root.classList.remove("t_unmounted");
  }, []);

  useEffect(() => {
    const stop = applyAddons();
    return typeof stop === "function" ? stop : undefined;
  }, []);

  useEffect(() => {
    applyFontStyle(appFont);
  }, [appFont]);

  return <>{children}</>;
}
