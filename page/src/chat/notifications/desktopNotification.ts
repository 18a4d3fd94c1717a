// Desktop notifications, shown only while the page is hidden; a newer one of the same server
// replaces the older.
import { isMentionSoundEnabled, playSound } from "../../core/sounds";

export interface DesktopNotice {
  title: string;
  body: string;
  serverUrl: string;
}

const KEY_MENTION = /@[A-Za-z0-9_-]{32,}/g;

/** A public key after "@" says nothing to a reader and should not sit on the lock screen. */
export const notificationBody = (body: string) => body.replace(KEY_MENTION, "@someone");

export function showDesktopNotification({ title, body, serverUrl }: DesktopNotice): void {
  if (document.visibilityState === "visible") return;
  if (isMentionSoundEnabled()) playSound("mention");
  if (typeof Notification === "undefined" || Notification.permission !== "granted") return;
  try {
    const note = new Notification(title, { body: notificationBody(body), icon: "/icon.png", tag: `mention-${serverUrl}` });
    note.onclick = () => {
      window.focus();
      note.close();
    };
  } catch {
    // A refused notification is not the user's problem.
  }
}
