// Asking the host what is running. Only a Windows host can tell; everywhere else, this Linux
// host included, nothing is asked and nothing is found.
import { invokeHost, isDesktopHost } from "../../core/hostBridge";
import { isActivityCategory, slotOf, type ActivityCategory, type ActivitySlot } from "./activities";

export interface ActivityWants {
  games: boolean;
  music: boolean;
  musicTrack: boolean;
  apps: { exe: string; label: string }[];
}

export const hostReportsWindows = (userAgent: string = typeof navigator === "undefined" ? "" : navigator.userAgent) =>
  isDesktopHost && /Windows/i.test(userAgent);

export async function detectActivity(
  want: ActivityWants,
  onWindows: boolean = hostReportsWindows(),
): Promise<{ category: ActivityCategory; name: string }[]> {
  if (!onWindows) return [];
  if (!want.games && !want.music && !want.musicTrack && want.apps.length === 0) return [];
  try {
    const answer = await invokeHost<unknown>("detect_activity", { want });
    const list = Array.isArray(answer) ? answer : answer && typeof answer === "object" ? [answer] : [];
    const found: { category: ActivityCategory; name: string }[] = [];
    const slots = new Set<ActivitySlot>();
    for (const item of list) {
      const { category, name } = (item ?? {}) as Record<string, unknown>;
      if (!isActivityCategory(category) || typeof name !== "string" || !name.trim()) continue;
      if (slots.has(slotOf(category))) continue;
      slots.add(slotOf(category));
      found.push({ category, name });
    }
    return found;
  } catch {
    return [];
  }
}
