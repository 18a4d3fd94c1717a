// What people are doing, as servers report it: at most one activity per slot, main first.
export type ActivityCategory = "game" | "app" | "music" | "music_track";
export type ActivitySlot = "main" | "music";

export interface Activity {
  category: ActivityCategory;
  name: string;
  since: number;
}

export const ACTIVITY_CATEGORIES: readonly ActivityCategory[] = ["game", "app", "music", "music_track"];
export const MAX_ACTIVITY_NAME = 120;

export const CATEGORY_INFO: Readonly<Record<ActivityCategory, { label: string; shares: string; never: string }>> = {
  game: { label: "Games", shares: "The name of a game while it is running (\"Playing Deadlock\").", never: "Anything about what you do in the game." },
  app: { label: "Apps I pick", shares: "The name of an app you picked below, while it is in front.", never: "Window titles, documents, pages or anything inside the app." },
  music: { label: "Music", shares: "That a music app is playing (\"Listening to Spotify\").", never: "Which song." },
  music_track: { label: "Music: song and artist", shares: "The song and artist that are playing.", never: "Anything else from the music app." },
};

export const SUGGESTED_APPS: readonly { exe: string; label: string }[] = [
  { exe: "code.exe", label: "Visual Studio Code" },
  { exe: "devenv.exe", label: "Visual Studio" },
  { exe: "idea64.exe", label: "IntelliJ IDEA" },
  { exe: "webstorm64.exe", label: "WebStorm" },
  { exe: "pycharm64.exe", label: "PyCharm" },
  { exe: "figma.exe", label: "Figma" },
  { exe: "blender.exe", label: "Blender" },
  { exe: "photoshop.exe", label: "Photoshop" },
  { exe: "illustrator.exe", label: "Illustrator" },
  { exe: "premiere pro.exe", label: "Premiere Pro" },
  { exe: "afterfx.exe", label: "After Effects" },
  { exe: "obs64.exe", label: "OBS Studio" },
  { exe: "unity.exe", label: "Unity" },
  { exe: "unrealeditor.exe", label: "Unreal Editor" },
  { exe: "godot.exe", label: "Godot" },
  { exe: "fl64.exe", label: "FL Studio" },
  { exe: "ableton live 12 suite.exe", label: "Ableton Live" },
  { exe: "notion.exe", label: "Notion" },
  { exe: "obsidian.exe", label: "Obsidian" },
];

export const isActivityCategory = (value: unknown): value is ActivityCategory =>
  ACTIVITY_CATEGORIES.includes(value as ActivityCategory);

export const slotOf = (category: ActivityCategory): ActivitySlot =>
  category === "music" || category === "music_track" ? "music" : "main";

export function activityOf(value: unknown): Activity | null {
  if (typeof value !== "object" || value === null) return null;
  const raw = value as Record<string, unknown>;
  if (!isActivityCategory(raw.category) || typeof raw.name !== "string" || !raw.name.trim()) return null;
  const since = typeof raw.since === "number" && Number.isFinite(raw.since) ? raw.since : 0;
  return { category: raw.category, name: raw.name.slice(0, MAX_ACTIVITY_NAME), since };
}

/** A person's list: the valid activities in order, the first per slot, main then music. */
export function activityList(value: unknown): Activity[] {
  const list = Array.isArray(value) ? value.map(activityOf).filter((a): a is Activity => a !== null) : [];
  const main = list.find((a) => slotOf(a.category) === "main");
  const music = list.find((a) => slotOf(a.category) === "music");
  return [main, music].filter((a): a is Activity => a !== undefined);
}

export function activityText(activity: Pick<Activity, "category" | "name">): string {
  if (activity.category === "game") return `Playing ${activity.name}`;
  if (activity.category === "app") return `Using ${activity.name}`;
  return `Listening to ${activity.name}`;
}

/** ACTIVITY_SNAPSHOT: `lines` (lists per person) wins over `activities` (one per person). */
export function snapshotPeople(activities: unknown, lines: unknown): Record<string, Activity[]> {
  const people: Record<string, Activity[]> = {};
  if (typeof lines === "object" && lines !== null && !Array.isArray(lines)) {
    for (const [key, list] of Object.entries(lines)) {
      const parsed = activityList(list);
      if (parsed.length) people[key] = parsed;
    }
  } else if (typeof activities === "object" && activities !== null) {
    for (const [key, one] of Object.entries(activities)) {
      const parsed = activityOf(one);
      if (parsed) people[key] = [parsed];
    }
  }
  return people;
}
