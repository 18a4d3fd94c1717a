// The voice screens' parts of the user settings: the "Microphone Processing" sub-dialog and the
// camera and screen-share quality under "general".
import { provideSettingsAddition, provideSettingsSubDialog } from "../../chat";
import { MicProcessingDialog } from "./MicProcessingDialog";
import { VideoQualityRows } from "./VideoQualityRows";

let registered = false;

export function registerVoiceSettings(): void {
  if (registered) return;
  registered = true;
  provideSettingsSubDialog("micProcessing", (props) => <MicProcessingDialog open={props.open} onClose={props.onClose} />);
  provideSettingsAddition("general", VideoQualityRows);
}
