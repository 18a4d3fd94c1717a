// Experimental: switches for features that are off by default and stay on this device.
import { useState } from "react";
import { Row, Section, Switch } from "../../../core/addons/settingsControls";
import type { SectionProps } from "../settingsCatalogue";
import "../settings.css";

export const NATIVE_SCREENSHARE_KEY = "lumetta-native-screenshare";

function readFlag(key: string): boolean {
  try {
    return localStorage.getItem(key) === "on";
  } catch {
    return false;
  }
}

export function ExperimentalSection({ environment }: SectionProps) {
  const [native, setNative] = useState(() => readFlag(NATIVE_SCREENSHARE_KEY));
  const change = (on: boolean) => {
    setNative(on);
    try {
      localStorage.setItem(NATIVE_SCREENSHARE_KEY, on ? "on" : "off");
    } catch {
      setNative(!on);
    }
  };
  return (
    <Section title="Experimental features">
      <div className="settings-hint">
        New, unfinished or risky. Each one is off by default, applies to this device only, and may break, change or be removed. Turn one off
        again if it causes trouble.
      </div>
      {/* Native screen share needs the desktop host on Windows. */}
      {environment.desktopHost && environment.windows && (
        <Row label="Native screen share" description="">
          <Switch label="Native screen share" checked={native} onChange={change} />
        </Row>
      )}
    </Section>
  );
}
