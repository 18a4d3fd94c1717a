// The desktop program's own update: asked of the host once per page load.
import { invokeHost, isDesktopHost } from "../hostBridge";
import { errorInfo, journal } from "../journal/journal";

let check: Promise<string | null> | null = null;

export function checkDesktopUpdateOnce(): Promise<string | null> {
  if (!isDesktopHost) return Promise.resolve(null);
  check ??= invokeHost<string | null>("check_for_update").then(
    (answer) => {
      const available = typeof answer === "string" && answer !== "" ? answer : null;
      journal.info("updater.check", { available });
      return available;
    },
    (error) => {
      console.warn("[updater] check_for_update failed:", error);
      journal.warn("updater.check_failed", errorInfo(error));
      return null;
    },
  );
  return check;
}

// Resolves true when the host took the install; a failure is journalled and answers false.
export async function installDesktopUpdate(version: string | null): Promise<boolean> {
  journal.info("updater.install_clicked", { version });
  try {
    await invokeHost<null>("install_update");
    return true;
  } catch (error) {
    journal.error("updater.install_failed", errorInfo(error));
    return false;
  }
}
