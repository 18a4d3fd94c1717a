// Appearance: the application font, the caret colour, motion and themes.
import { useState } from "react";
import { Row, Section } from "../../../core/addons/settingsControls";
import { FONT_OPTIONS } from "../../../core/addons";
import { useAppStore } from "../../../core/store/appStore";
import { Button, openMarketplace } from "../../../core/widgets";
import { useIdentity } from "../../../identity";
import type { MotionPreference } from "../../../core/motion";
import type { SectionProps } from "../settingsCatalogue";
import "../settings.css";

function Choice(props: { label: string; selected: boolean; onPress: () => void; fontFamily?: string }) {
  return (
    <button
      type="button"
      aria-pressed={props.selected}
      onClick={props.onPress}
      className="font-choice"
      style={{ fontFamily: props.fontFamily }}
    >
      {props.label}
    </button>
  );
}

export function AppearanceSection({ identity, environment }: SectionProps) {
  const { changeCaretColor } = useIdentity();
  const appFont = useAppStore((s) => s.appFont);
  const motion = useAppStore((s) => s.motionPreference);
  const caret = identity.caretColor ?? "";
  const [draft, setDraft] = useState(caret || "#ffffff");
  const setMotion = (preference: MotionPreference) => useAppStore.getState().setMotionPreference(preference);
  return (
    <>
      <Section title="Font">
        <div className="settings-row-wrap">
          {FONT_OPTIONS.map((option) => (
            <Choice
              key={option.key}
              label={option.label}
              fontFamily={option.stack}
              selected={(appFont || FONT_OPTIONS[0].key) === option.key}
              onPress={() => useAppStore.getState().setAppFont(option.key)}
            />
          ))}
        </div>
      </Section>
      <Section title="Caret color">
        <div className="settings-row-centred">
          {!environment.phone && (
            <input
              type="color"
              aria-label="Caret color"
              value={draft}
              onChange={(event) => setDraft(event.currentTarget.value)}
              onBlur={() => changeCaretColor(draft)}
            />
          )}
          {caret && (
            <Button
              bold
              tone="neutral"
              onClick={() => {
                changeCaretColor("");
                setDraft("#ffffff");
              }}
            >
              Reset
            </Button>
          )}
        </div>
      </Section>
      {!environment.phone && (
        <>
          <Section title="Motion">
            <div className="settings-hint">
              Hover and open animations for server icons, call participants, profile cards and menus.
            </div>
            <div className="settings-row">
              <Choice label="Smooth" selected={motion === "smooth"} onPress={() => setMotion("smooth")} />
              <Choice label="Snappy" selected={motion === "snappy"} onPress={() => setMotion("snappy")} />
            </div>
          </Section>
          <Section title="Themes and add-ons">
            <Row
              label="Themes and add-ons"
              description="Change the colours of Lumetta with a theme from the marketplace. Install what you download under Settings > Extensions."
            >
              <Button bold tone="neutral" onClick={() => void openMarketplace()}>Browse marketplace</Button>
            </Row>
          </Section>
        </>
      )}
    </>
  );
}
