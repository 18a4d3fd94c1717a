// The voice screens' parts of the user settings: the "Microphone Processing" sub-dialog and the
// camera and screen-share quality under "general".
import { lazy, Suspense } from "react";
import { provideSettingsAddition, provideSettingsSubDialog } from "../../chat";

// The quality rows load with the settings that show them; the dialog and its microphone test when
// it first opens.
const QualityRows = lazy(() => import("./VideoQualityRows").then((m) => ({ default: m.VideoQualityRows })));
const MicProcessingDialog = lazy(() => import("./MicProcessingDialog").then((m) => ({ default: m.MicProcessingDialog })));

let registered = false;

export function registerVoiceSettings(): void {
  if (registered) return;
  registered = true;
  provideSettingsSubDialog("micProcessing", (props) => (
    <Suspense fallback={null}>
      <MicProcessingDialog open={props.open} onClose={props.onClose} />
    </Suspense>
  ));
  provideSettingsAddition("general", VideoQualityRows);
}

function VideoQualityRows() {
  return (
    <Suspense fallback={null}>
      <QualityRows />
    </Suspense>
  );
}
