// General: start at login and the tray (desktop host only), the diagnostic journal and the
// microphone processing.
import { useEffect, useState } from "react";
import { Row, Section, Switch } from "../../../core/addons/settingsControls";
import {
  getCloseToTray,
  isAutostartEnabled,
  isTrayAvailable,
  setAutostartEnabled,
  setCloseToTray,
} from "../../../core/hostBridge";
import { DiagnosticJournalRow } from "../../../core/journal";
import type { SectionProps } from "../settingsCatalogue";
import { Button } from "../../../core/widgets";

export const TRAY_TEXT =
  "On: the close button hides Lumetta to the tray and it keeps running, so calls and notifications continue. Off: it quits. Quit fully from the tray icon's menu.";

/** A switch over a host setting: read once, and flipped back when a change fails. */
function useHostSwitch(read: () => Promise<boolean>, write: (on: boolean) => Promise<unknown>, enabled: boolean) {
  const [value, setValue] = useState<boolean | null>(null);
  useEffect(() => {
    if (!enabled) return;
    let live = true;
    read().then(
      (on) => live && setValue(on === true),
      () => live && setValue(false),
    );
    return () => {
      live = false;
    };
  }, [enabled, read]);
  const change = (on: boolean) => {
    setValue(on);
    write(on).catch(() => setValue(!on));
  };
  return [value, change] as const;
}

export function GeneralSection({ environment, openSubDialog }: SectionProps) {
  const host = environment.desktopHost;
  const [tray, setTray] = useState(false);
  useEffect(() => {
    if (!host) return;
    let live = true;
    isTrayAvailable().then(
      (available) => live && setTray(available === true),
      () => live && setTray(false),
    );
    return () => {
      live = false;
    };
  }, [host]);
  const [autostart, changeAutostart] = useHostSwitch(isAutostartEnabled, setAutostartEnabled, host);
  const [closeToTray, changeCloseToTray] = useHostSwitch(getCloseToTray, setCloseToTray, host && tray);
  return (
    <>
      {host && (
        <Section title="">
          <Row label="Launch on startup" description="">
            <Switch label="Launch on startup" checked={autostart === true} disabled={autostart === null} onChange={changeAutostart} />
          </Row>
          {tray && (
            <Row label="Keep running in the system tray" description={TRAY_TEXT}>
              <Switch
                label="Keep running in the system tray"
                checked={closeToTray === true}
                disabled={closeToTray === null}
                onChange={changeCloseToTray}
              />
            </Row>
          )}
        </Section>
      )}
      <DiagnosticJournalRow />
      {!environment.phone && (
        <Section title="">
          <Row label="Microphone processing" description="Noise suppression, gain and leveling for your voice.">
            <Button bold tone="neutral" onClick={() => openSubDialog("micProcessing")}>Configure</Button>
          </Row>
        </Section>
      )}
    </>
  );
}
