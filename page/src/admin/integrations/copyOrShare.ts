// Hands a secret or a sample to the user: the clipboard on the desktop page, the share sheet elsewhere.
import { isDesktopHost } from "../../core/hostBridge";

export async function copyOrShare(text: string): Promise<"copied" | "shared" | "failed"> {
  try {
    if (isDesktopHost || typeof navigator.share !== "function") {
      await navigator.clipboard.writeText(text);
      return "copied";
    }
    await navigator.share({ text });
    return "shared";
  } catch {
    return "failed";
  }
}
