// Devices: copying this identity to another device.
import { Button, Row, Section } from "../../../core/addons/settingsControls";
import type { SectionProps } from "../settingsCatalogue";

export function DevicesSection({ environment, openSubDialog }: SectionProps) {
  return (
    <Section title="">
      <Row label="Mobile device" description="Copy this identity to another device with a QR code.">
        <Button onPress={() => openSubDialog("syncToMobile")}>Sync via QR</Button>
      </Row>
      {environment.phone && (
        <>
          <Row label="Receive identity" description="">
            <Button onPress={() => openSubDialog("receiveSync")}>Receive</Button>
          </Row>
          <Row label="Desktop" description="">
            <Button onPress={() => openSubDialog("syncToDesktop")}>Sync</Button>
          </Row>
        </>
      )}
    </Section>
  );
}
