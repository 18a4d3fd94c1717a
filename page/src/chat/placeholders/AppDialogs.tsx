// The dialogs of the dialog store: settings, shortcuts and the profile editor from the
// settings work; the channel creation dialog opens from the channel list.
import { CreateChannelDialog } from "../channelCreate/CreateChannelDialog";
import { SettingsDialogs } from "../settings/SettingsDialogs";

export function AppDialogs() {
  return (
    <>
      <SettingsDialogs />
      <CreateChannelDialog />
    </>
  );
}
