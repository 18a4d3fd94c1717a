// The dialogs of the dialog store: settings, shortcuts and the profile editor; the channel
// creation dialog opens from the channel list.
import { CreateChannelDialog } from "../admin";
import { SettingsDialogs } from "../chat";

export function AppDialogs() {
  return (
    <>
      <SettingsDialogs />
      <CreateChannelDialog />
    </>
  );
}
