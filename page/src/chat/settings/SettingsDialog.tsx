// The settings dialog: the sections this device shows in a side column, the selected one's
// content beside it, and the sub-dialogs its sections open.
import { useEffect, useMemo, useState, useSyncExternalStore, type ComponentType, type ReactNode } from "react";
import { X } from "lucide-react";
import { isDesktopHost } from "../../core/hostBridge";
import { ModalDialog } from "../../core/widgets";
import { DialogLayer, panelProps } from "../../core/widgets/DialogLayer";
import { DeviceSyncDialog, LogoutDialog, useIdentity } from "../../identity";
import { AboutSection } from "./sections/AboutSection";
import { AccountSection } from "./sections/AccountSection";
import { AppearanceSection } from "./sections/AppearanceSection";
import { DevicesSection } from "./sections/DevicesSection";
import { ExperimentalSection } from "./sections/ExperimentalSection";
import { ExtensionsSection } from "./sections/ExtensionsSection";
import { GeneralSection } from "./sections/GeneralSection";
import {
  allSections,
  settingsEnvironment,
  settingsRegistryVersion,
  sideColumnMarks,
  subscribeSettingsRegistry,
  sectionAdditions,
  suppliedSubDialog,
  visibleSections,
  type SectionProps,
  type SettingsEnvironment,
  type SettingsSection,
  type SubDialog,
} from "./settingsCatalogue";
import "./settings.css";

const BUILT_IN: Readonly<Record<string, ComponentType<SectionProps>>> = Object.freeze({
  account: AccountSection,
  devices: DevicesSection,
  appearance: AppearanceSection,
  extensions: ExtensionsSection,
  general: GeneralSection,
  experimental: ExperimentalSection,
  about: AboutSection,
});

const SUB_DIALOG_TITLES: Record<SubDialog, string> = {
  syncToMobile: "Sync to Mobile",
  receiveSync: "Receive Identity",
  syncToDesktop: "Sync to Desktop",
  blockedUsers: "Blocked Users",
  micProcessing: "Microphone Processing",
  pushHelp: "Push Notifications",
  logout: "Log out",
};

export interface SettingsDialogProps {
  open: boolean;
  onClose(): void;
  appVersion: string;
  /** Sections of other screens shown after the catalogue's (the server administration's slot). */
  extraSections?: readonly SettingsSection[];
  environment?: SettingsEnvironment;
  /** Dialogs that may open over the settings: Escape closes them before it closes the settings. */
  children?: ReactNode;
}

function SubDialogHost(props: { name: SubDialog | null; onClose(): void }) {
  const { identity } = useIdentity();
  const { name, onClose } = props;
  if (name === "syncToMobile") return <DeviceSyncDialog open onClose={onClose} identity={identity} />;
  if (name === "logout") return <LogoutDialog open onClose={onClose} />;
  if (!name) return null;
  const Supplied = suppliedSubDialog(name);
  if (Supplied) return <Supplied open onClose={onClose} identity={identity} />;
  return <ModalDialog open onClose={onClose} title={SUB_DIALOG_TITLES[name]} description="Not available in this version." />;
}

export function SettingsDialog(props: SettingsDialogProps) {
  const { identity, servers } = useIdentity();
  const registry = useSyncExternalStore(subscribeSettingsRegistry, settingsRegistryVersion, settingsRegistryVersion);
  const environment = useMemo(
    () => props.environment ?? settingsEnvironment(isDesktopHost, typeof navigator === "undefined" ? "" : navigator.userAgent),
    [props.environment],
  );
  const sections = useMemo(
    () => visibleSections(allSections(BUILT_IN, props.extraSections), environment),
    // The registry's version stands for what other screens supplied.
    [props.extraSections, environment, registry],
  );
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [subDialog, setSubDialog] = useState<SubDialog | null>(null);
  const { open, onClose } = props;

  useEffect(() => {
    if (open) setSelectedId(sections[0]?.id ?? null);
    else setSubDialog(null);
    // Each opening starts at the first section.
  }, [open]);

  if (!open) return null;
  const selected = sections.find((s) => s.id === selectedId) ?? sections[0];
  const marks = sideColumnMarks(sections);
  const Content = selected?.Content;

  return (
    <DialogLayer
      onDismiss={onClose}
      escapeCloses
      zIndex={105000}
      className="modal-layer"
      backdropClassName="modal-backdrop"
      backdropTestId="settings-backdrop"
    >
      <div {...panelProps} role="dialog" aria-modal="true" aria-label="Settings" className="settings-panel">
        <nav className="settings-nav">
          <h2 className="settings-nav-title">Settings</h2>
          {sections.map((section, i) => {
            const Icon = section.icon;
            const active = section.id === selected?.id;
            return (
              <div key={section.id}>
                {marks[i] === "group" && <div className="settings-nav-group">{section.group}</div>}
                {marks[i] === "separator" && <hr className="settings-nav-separator" />}
                <button type="button" aria-current={active ? "page" : undefined} onClick={() => setSelectedId(section.id)} className="settings-nav-item">
                  <Icon size={16} />
                  {section.title}
                </button>
              </div>
            );
          })}
        </nav>
        <section className="settings-content">
          <div className="settings-content-column">
            {selected && (
              <div>
                <h2 className="settings-content-title">{selected.title}</h2>
                <div className="settings-content-description">{selected.description}</div>
              </div>
            )}
            {selected &&
              [...(Content ? [Content] : []), ...sectionAdditions(selected.id)].map((Part, i) => (
                <Part key={i} identity={identity} servers={servers} appVersion={props.appVersion} environment={environment} openSubDialog={setSubDialog} />
              ))}
          </div>
        </section>
        <button type="button" aria-label="Close settings" onClick={onClose} className="settings-close">
          <X size={16} />
        </button>
      </div>
      <SubDialogHost name={subDialog} onClose={() => setSubDialog(null)} />
      {props.children}
    </DialogLayer>
  );
}
