// The settings dialog's sections: the built-in catalogue in its order, the rule that picks
// the ones this device shows, and a registry where other screens add sections or supply
// the content of a section whose settings they own (server administration, notifications).
import type { ComponentType } from "react";
import type { LucideIcon } from "lucide-react";
import { Bell, FlaskConical, Info, Monitor, Palette, Puzzle, Settings2, Shield, User } from "lucide-react";
import type { Identity, ServerEntry } from "../../identity";

export type SettingsGroup = "You" | "App" | null;

export interface SettingsEnvironment {
  desktopHost: boolean;
  /** The desktop host reports Windows. */
  windows: boolean;
  /** The phone build; never true in this program. */
  phone: boolean;
  experimentalAvailable: boolean;
}

export type SubDialog = "syncToMobile" | "receiveSync" | "syncToDesktop" | "blockedUsers" | "micProcessing" | "pushHelp" | "logout";

export interface SectionProps {
  identity: Identity;
  servers: readonly ServerEntry[];
  appVersion: string;
  environment: SettingsEnvironment;
  openSubDialog(name: SubDialog): void;
}

export interface SettingsSection {
  id: string;
  title: string;
  description: string;
  group: SettingsGroup;
  icon: LucideIcon;
  visible(environment: SettingsEnvironment): boolean;
  /** Null until the screen that owns the section's settings supplies it. */
  Content: ComponentType<SectionProps> | null;
}

type CatalogueEntry = Omit<SettingsSection, "Content">;

const always = () => true;

export const SETTINGS_SECTIONS: readonly CatalogueEntry[] = Object.freeze([
  { id: "account", title: "Account", description: "Profile, nicknames and blocked users", group: "You", icon: User, visible: always },
  { id: "devices", title: "Devices", description: "Sync your identity between devices", group: "You", icon: Monitor, visible: always },
  {
    id: "privacy",
    title: "Privacy",
    description: "What others can see about what you do",
    group: "You",
    icon: Shield,
    visible: (env: SettingsEnvironment) => env.desktopHost && env.windows,
  },
  { id: "notifications", title: "Notifications", description: "Push notifications and alerts", group: "App", icon: Bell, visible: always },
  { id: "appearance", title: "Appearance", description: "Font, caret colour, motion", group: "App", icon: Palette, visible: always },
  // The add-ons tab belongs to the web platform, which this program always is.
  { id: "extensions", title: "Extensions", description: "Themes and add-ons", group: "App", icon: Puzzle, visible: (env: SettingsEnvironment) => !env.phone },
  { id: "general", title: "General", description: "Startup, typing, camera and microphone", group: "App", icon: Settings2, visible: always },
  {
    id: "experimental",
    title: "Experimental",
    description: "New, unfinished or risky features",
    group: "App",
    icon: FlaskConical,
    visible: (env: SettingsEnvironment) => env.experimentalAvailable,
  },
  { id: "about", title: "About", description: "Versions and updates", group: null, icon: Info, visible: always },
]);

// Sections and contents supplied from outside this folder.
const contents = new Map<string, ComponentType<SectionProps>>();
const extra: { section: SettingsSection; after: string | null }[] = [];
const listeners = new Set<() => void>();
let version = 0;

function changed() {
  version++;
  listeners.forEach((listener) => listener());
}

/** Gives a catalogue section (for example "notifications" or "privacy") its content. */
export function provideSettingsContent(id: string, Content: ComponentType<SectionProps>): () => void {
  contents.set(id, Content);
  changed();
  return () => {
    if (contents.get(id) === Content) contents.delete(id);
    changed();
  };
}

/**
 * Adds a section of another screen (the server administration's, say) after the section
 * `after`, or at the end. Answers a function that takes it away again.
 */
export function registerSettingsSection(section: SettingsSection, after: string | null = null): () => void {
  const entry = { section, after };
  extra.push(entry);
  changed();
  return () => {
    const index = extra.indexOf(entry);
    if (index >= 0) extra.splice(index, 1);
    changed();
  };
}

export function subscribeSettingsRegistry(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export const settingsRegistryVersion = () => version;

/** Every section in order with its content, before the visibility rule. */
export function allSections(builtIn: Readonly<Record<string, ComponentType<SectionProps>>>, added: readonly SettingsSection[] = []): SettingsSection[] {
  const list: SettingsSection[] = SETTINGS_SECTIONS.map((entry) => ({
    ...entry,
    Content: contents.get(entry.id) ?? builtIn[entry.id] ?? null,
  }));
  for (const { section, after } of extra) {
    const index = after === null ? -1 : list.findIndex((s) => s.id === after);
    if (index < 0) list.push(section);
    else list.splice(index + 1, 0, section);
  }
  return [...list, ...added];
}

export function visibleSections(sections: readonly SettingsSection[], environment: SettingsEnvironment): SettingsSection[] {
  return sections.filter((section) => section.visible(environment));
}

/** What each row of the side column shows above itself: a group name or a separator. */
export function sideColumnMarks(sections: readonly Pick<SettingsSection, "group">[]): ("group" | "separator" | null)[] {
  return sections.map((section, i) => {
    const before = sections[i - 1];
    if (section.group !== null) return before?.group === section.group ? null : "group";
    return i > 0 && before?.group !== null ? "separator" : null;
  });
}

export function settingsEnvironment(desktopHost: boolean, userAgent: string): SettingsEnvironment {
  const windows = desktopHost && /Windows/i.test(userAgent);
  // The only experimental feature, native screen share, needs Windows.
  return { desktopHost, windows, phone: false, experimentalAvailable: windows };
}


export interface SubDialogProps {
  open: boolean;
  onClose(): void;
  identity: Identity;
}

const subDialogs = new Map<SubDialog, ComponentType<SubDialogProps>>();

/** Supplies a sub-dialog of the settings (blocked users, microphone processing, …). */
export function provideSettingsSubDialog(name: SubDialog, Dialog: ComponentType<SubDialogProps>): () => void {
  subDialogs.set(name, Dialog);
  changed();
  return () => {
    if (subDialogs.get(name) === Dialog) subDialogs.delete(name);
    changed();
  };
}

export const suppliedSubDialog = (name: SubDialog) => subDialogs.get(name) ?? null;

const additions = new Map<string, ComponentType<SectionProps>[]>();

/**
 * Adds rows of another screen below a section's own content (the camera and screen-share
 * quality of the voice screens under "general", say). Answers a function that takes them away.
 */
export function provideSettingsAddition(id: string, Rows: ComponentType<SectionProps>): () => void {
  additions.set(id, [...(additions.get(id) ?? []), Rows]);
  changed();
  return () => {
    additions.set(
      id,
      (additions.get(id) ?? []).filter((entry) => entry !== Rows),
    );
    changed();
  };
}

export const sectionAdditions = (id: string): readonly ComponentType<SectionProps>[] => additions.get(id) ?? [];
