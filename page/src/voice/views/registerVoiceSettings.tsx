// The voice screens' parts of the user settings: the "Microphone Processing" sub-dialog and the
// camera and screen-share quality under "general".
import { lazy, Suspense } from "react";
import { provideSettingsAddition, provideSettingsSubDialog } from "../../chat";
import { VideoQualityRows } from "./VideoQualityRows";

// The dialog and its microphone test load when it first opens.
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
