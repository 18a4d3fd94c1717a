// The settings dialog: the sections this device shows in a side column, the selected one's
// content beside it, and the sub-dialogs its sections open.
import { useEffect, useMemo, useRef, useState, useSyncExternalStore, type ComponentType } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { isDesktopHost } from "../../core/hostBridge";
import { ModalDialog } from "../../core/widgets";
import { layerProps, useDialogFocus } from "../../core/widgets/layers";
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
  const panel = useRef<HTMLDivElement>(null);
  const [subDialog, setSubDialog] = useState<SubDialog | null>(null);
  const { open, onClose } = props;

  useEffect(() => {
    if (open) setSelectedId(sections[0]?.id ?? null);
    else setSubDialog(null);
    // Each opening starts at the first section.
  }, [open]);

  useEffect(() => {
    if (!open || subDialog) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open, subDialog, onClose]);

  useDialogFocus(panel, open);
  if (!open || typeof document === "undefined") return null;
  const selected = sections.find((s) => s.id === selectedId) ?? sections[0];
  const marks = sideColumnMarks(sections);
  const Content = selected?.Content;

  return createPortal(
    <div {...layerProps} style={{ position: "fixed", inset: 0, zIndex: 105000, display: "flex", alignItems: "center", justifyContent: "center" }}>
      <div data-testid="settings-backdrop" onClick={onClose} style={{ position: "absolute", inset: 0, background: "rgba(0,0,0,0.55)" }} />
      <div
        ref={panel}
        tabIndex={-1}
        role="dialog"
        aria-modal="true"
        aria-label="Settings"
        style={{
          outline: "none",
          position: "relative",
          width: "85vw",
          height: "80vh",
          maxWidth: 920,
          display: "flex",
          overflow: "hidden",
          borderRadius: 12,
          background: "var(--background, #1a1a1a)",
          color: "var(--color, #eee)",
          border: "1px solid var(--borderColor, #333)",
          boxShadow: "0 8px 32px rgba(0,0,0,0.4)",
        }}
      >
        <nav style={{ width: 220, flexShrink: 0, overflowY: "auto", padding: 12, boxSizing: "border-box", background: "var(--color2, #141414)" }}>
          <h2 style={{ margin: "4px 8px 12px", fontSize: 16 }}>Settings</h2>
          {sections.map((section, i) => {
            const Icon = section.icon;
            const active = section.id === selected?.id;
            return (
              <div key={section.id}>
                {marks[i] === "group" && (
                  <div style={{ margin: "12px 8px 4px", fontSize: 11, fontWeight: 700, textTransform: "uppercase", color: "var(--placeholderColor, #999)" }}>
                    {section.group}
                  </div>
                )}
                {marks[i] === "separator" && <hr style={{ border: "none", borderTop: "1px solid var(--borderColor, #333)", margin: "8px 4px" }} />}
                <button
                  type="button"
                  aria-current={active ? "page" : undefined}
                  onClick={() => setSelectedId(section.id)}
                  style={{
                    width: "100%",
                    display: "flex",
                    alignItems: "center",
                    gap: 8,
                    padding: "6px 8px",
                    border: "none",
                    borderRadius: 6,
                    background: active ? "var(--color4, #2a2a2a)" : "transparent",
                    color: "inherit",
                    textAlign: "left",
                    cursor: "pointer",
                    fontWeight: active ? 700 : 500,
                  }}
                >
                  <Icon size={16} />
                  {section.title}
                </button>
              </div>
            );
          })}
        </nav>
        <section style={{ flex: 1, minWidth: 0, overflowY: "auto", padding: "16px 24px" }}>
          <div style={{ maxWidth: 640, display: "flex", flexDirection: "column", gap: 16 }}>
            {selected && (
              <div>
                <h2 style={{ margin: 0, fontSize: 20 }}>{selected.title}</h2>
                <div style={{ fontSize: 13, color: "var(--placeholderColor, #999)" }}>{selected.description}</div>
              </div>
            )}
            {selected &&
              [...(Content ? [Content] : []), ...sectionAdditions(selected.id)].map((Part, i) => (
                <Part key={i} identity={identity} servers={servers} appVersion={props.appVersion} environment={environment} openSubDialog={setSubDialog} />
              ))}
          </div>
        </section>
        <button
          type="button"
          aria-label="Close settings"
          onClick={onClose}
          style={{
            position: "absolute",
            top: 12,
            right: 12,
            width: 28,
            height: 28,
            borderRadius: "50%",
            border: "none",
            background: "var(--backgroundHover, #2a2a2a)",
            color: "inherit",
            display: "flex",
            alignItems: "center",
            justifyContent: "center",
            cursor: "pointer",
          }}
        >
          <X size={16} />
        </button>
      </div>
      <SubDialogHost name={subDialog} onClose={() => setSubDialog(null)} />
    </div>,
    document.body,
  );
}
