// The voice work's parts of the user settings: the "Microphone Processing" sub-dialog.
import { provideSettingsSubDialog } from "../../chat/settings";
import { MicProcessingDialog } from "./MicProcessingDialog";

let registered = false;

export function registerVoiceSettings(): void {
  if (registered) return;
  registered = true;
  provideSettingsSubDialog("micProcessing", (props) => <MicProcessingDialog open={props.open} onClose={props.onClose} />);
}
