// What the root provider starts: the theme handler and the add-on application with its
// crash guard. The returned function stops it. The settings page (`./AddonSettings`) is not passed
// on here: it loads with the settings dialog, not with the page.
import { registerKind, startExtensions } from "./runtime";
import { themeHandler } from "./themeHandler";

export function applyAddons(options: { search?: string; guardMs?: number } = {}): () => void {
  registerKind(themeHandler);
  return startExtensions(options);
}

export { FONT_OPTIONS, applyFontStyle, fontFamilyFor, type FontKey } from "./fonts";
export { MAX_ADDON_BYTES, isCompatible, parseAddonText, validateAddon, type Addon } from "./manifest";
export {
  getApplyErrors,
  getSafeModeReason,
  registerKind,
  setSafeMode,
  startExtensions,
  subscribeApplyErrors,
  subscribeSafeMode,
  type ApplyError,
  type KindHandler,
  type SafeModeReason,
} from "./runtime";
export {
  getInstalled,
  installAddon,
  previewAddon,
  removeAddon,
  setAddonEnabled,
  subscribeExtensions,
  type InstalledAddon,
} from "./store";
export { addonTrust, TRUST_TEXT, type AddonTrust } from "./trust";
