// Extensions: the add-on settings tab, given the program's version.
import { AddonSettings } from "../../../core/addons/AddonSettings";
import type { SectionProps } from "../settingsCatalogue";

export function ExtensionsSection({ appVersion }: SectionProps) {
  return <AddonSettings appVersion={appVersion || null} />;
}
