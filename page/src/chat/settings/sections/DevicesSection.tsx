// Devices: copying this identity to another device.
import { Row, Section } from "../../../core/addons/settingsControls";
import type { SectionProps } from "../settingsCatalogue";
import { Button } from "../../../core/widgets";

export function DevicesSection({ environment, openSubDialog }: SectionProps) {
  return (
    <Section title="">
      <Row label="Mobile device" description="Copy this identity to another device with a QR code.">
        <Button bold tone="neutral" onClick={() => openSubDialog("syncToMobile")}>Sync via QR</Button>
      </Row>
      {environment.phone && (
        <>
          <Row label="Receive identity" description="">
            <Button bold tone="neutral" onClick={() => openSubDialog("receiveSync")}>Receive</Button>
          </Row>
          <Row label="Desktop" description="">
            <Button bold tone="neutral" onClick={() => openSubDialog("syncToDesktop")}>Sync</Button>
          </Row>
        </>
      )}
    </Section>
  );
}
