// About: the page's own version and the host's.
import { Row, Section } from "../../../core/addons/settingsControls";
import type { SectionProps } from "../settingsCatalogue";

export const WEB_CLIENT_VERSION = "2.14.0";

export function AboutSection({ appVersion }: SectionProps) {
  return (
    <Section title="Versions">
      <Row label="WebClient version" description={WEB_CLIENT_VERSION} />
      <Row label="App version" description={appVersion || "—"} />
    </Section>
  );
}
