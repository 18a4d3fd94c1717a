// The dialogs of the dialog store: settings, shortcuts and the profile editor from the
// settings work; the channel creation dialog (a placeholder still) opens from the channel list.
import { ModalDialog } from "../../core/widgets";
import { CHANNEL_KIND_LABELS } from "../channels/channelRules";
import { SettingsDialogs } from "../settings/SettingsDialogs";
import { useUiStore } from "./uiStore";

export function AppDialogs() {
  const ui = useUiStore();
  return (
    <>
      <SettingsDialogs />
      <ModalDialog
        open={ui.showCreateChannel}
        onClose={() => ui.setShowCreateChannel(false)}
        title={`Create ${CHANNEL_KIND_LABELS[ui.createChannelType]} Channel`}
        description="Naming the new channel and choosing who can see it will be done here."
      />
    </>
  );
}
