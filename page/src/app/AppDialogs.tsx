// The dialogs of the dialog store: settings, shortcuts and the profile editor; the channel
// creation dialog opens from the channel list.
import { SettingsDialogs } from "../chat";
import { lazyView } from "./lazyView";

const CreateChannelDialog = lazyView(() => import("../admin/channelCreate/CreateChannelDialog").then((m) => m.CreateChannelDialog));

export function AppDialogs() {
  return (
    <>
      <SettingsDialogs />
      <CreateChannelDialog />
    </>
  );
}
