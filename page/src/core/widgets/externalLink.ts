// Opens an address in the system browser: through the host when it is present, else as a
// new browsing context without access to this page.
import { isDesktopHost, openExternal } from "../hostBridge";

const OPENABLE = new Set(["http:", "https:", "mailto:", "tel:"]);

export function isOpenableAddress(address: string, protocols: ReadonlySet<string> = OPENABLE): boolean {
  try {
    return protocols.has(new URL(address).protocol);
  } catch {
    return false;
  }
}

// Answers whether the address was handed on; other schemes (javascript:, file:, …) never are.
export function openExternalAddress(address: string): boolean {
  if (!isOpenableAddress(address)) return false;
  if (isDesktopHost) {
    openExternal(address).catch((error) => console.error("plugin:shell|open failed:", error));
  } else if (typeof window !== "undefined") {
    window.open(address, "_blank", "noopener,noreferrer");
  }
  return true;
}
